#!/usr/bin/env python3
"""Builds every sound of the game from code: button sounds, effects, voices and both music loops.

Python 3 standard library only. Every random choice comes from random.Random with a fixed
seed, so a run on the same machine writes the same bytes each time.

    python3 tools/sounds/make_sounds.py            # writes into assets/snd/
    python3 tools/sounds/make_sounds.py --out DIR  # writes the same files under DIR
"""
import argparse
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TWO_PI = 2.0 * math.pi

# Loudness targets (RMS of the sound's audible part, dBFS), and a common peak ceiling.
# Effects sit together; the music stays lower so effects and voices read over it.
EFFECT_RMS_DB = -17.0
MUSIC_RMS_DB = -23.0
PEAK_CEILING = 10 ** (-1.0 / 20)  # -1 dBFS


# ---------------------------------------------------------------- small building blocks

def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(buf, src, start, gain=1.0, wrap=False):
    """Adds src into buf at sample `start`; with wrap the overhang continues at the start."""
    n = len(buf)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += v * gain


def env_adsr(n, attack, decay, sustain, release):
    """Linear attack, exponential decay to sustain, linear release at the end; lengths in seconds."""
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = [0.0] * n
    dk = math.exp(-1.0 / max(1.0, decay * RATE))
    level = 1.0
    for i in range(n):
        if i < a:
            e = i / a
        else:
            level = sustain + (level - sustain) * dk
            e = level
        if i >= n - r:
            e *= max(0.0, (n - i) / r)
        out[i] = e
    return out


class Biquad:
    """RBJ band-pass (constant peak gain) or low-pass filter, one sample at a time."""

    def __init__(self, kind, freq, q):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.set(kind, freq, q)

    def set(self, kind, freq, q):
        w = TWO_PI * min(freq, RATE * 0.45) / RATE
        cw, sw = math.cos(w), math.sin(w)
        alpha = sw / (2 * q)
        if kind == "bp":
            b0, b1, b2 = alpha, 0.0, -alpha
        else:  # low-pass
            b0 = b2 = (1 - cw) / 2
            b1 = 1 - cw
        a0 = 1 + alpha
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = -2 * cw / a0, (1 - alpha) / a0

    def __call__(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def tone(freq, seconds, harmonics=((1, 1.0),), env=None, vibrato=0.0, vib_rate=5.0, glide_to=None):
    """Additive tone with an optional pitch glide (exponential) and vibrato (fraction of pitch)."""
    n = int(seconds * RATE)
    env = env or env_adsr(n, 0.005, seconds * 0.3, 0.0, 0.02)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if glide_to is None else freq * (glide_to / freq) ** (i / n)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TWO_PI * vib_rate * t)
        phase += TWO_PI * f / RATE
        s = 0.0
        for k, amp in harmonics:
            s += amp * math.sin(k * phase)
        out[i] = s * env[i]
    return out


def noise_burst(rng, seconds, kind, freq, q, env):
    n = int(seconds * RATE)
    flt = Biquad(kind, freq, q)
    return [flt(rng.uniform(-1.0, 1.0)) * env[i] for i in range(n)]


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


# ---------------------------------------------------------------- voice: harmonic formant synthesis

# Child-sized vowel formants (Hz) and bandwidths: about a third above an adult's.
VOWELS = {
    "a": ((1000, 1500, 3300), (110, 130, 250)),
    "o": ((620, 1050, 3200), (90, 110, 250)),
    "u": ((430, 1000, 3100), (80, 110, 250)),
    "e": ((600, 2300, 3400), (90, 140, 250)),
}


def resonance(f, fc, bw):
    r = f / fc
    return 1.0 / math.sqrt((1 - r * r) ** 2 + (f * bw / (fc * fc)) ** 2)


def voice(pitch, vowel_track, seconds, env, rng, breath=0.08, jitter=0.004):
    """A voiced sound: harmonics of pitch(t) shaped by formants interpolated along vowel_track.

    pitch: function of the position 0..1 giving Hz; vowel_track: list of (position, vowel).
    """
    n = int(seconds * RATE)
    out = [0.0] * n
    phase = 0.0
    asp = Biquad("bp", 1400, 1.2)
    asp_lp = Biquad("lp", 3000, 0.7)
    wob = 0.0
    block = 64  # formant weights are recomputed every block samples
    weights = []
    for i in range(n):
        p = i / n
        if i % block == 0:
            # interpolate formants between the track's points
            for j in range(len(vowel_track) - 1):
                if vowel_track[j + 1][0] >= p:
                    break
            p0, v0 = vowel_track[j]
            p1, v1 = vowel_track[min(j + 1, len(vowel_track) - 1)]
            u = 0.0 if p1 <= p0 else min(1.0, max(0.0, (p - p0) / (p1 - p0)))
            u = u * u * (3 - 2 * u)
            fa, ba = VOWELS[v0]
            fb, bb = VOWELS[v1]
            forms = [(fa[k] + (fb[k] - fa[k]) * u, ba[k] + (bb[k] - ba[k]) * u) for k in range(3)]
            f0 = pitch(p)
            weights = []
            k = 1
            while k * f0 < 5000:
                h = k * f0
                g = 1.0
                for fc, bw in forms:
                    g *= resonance(h, fc, bw) ** 0.8
                # -9 dB per octave source, rolled off at the top
                weights.append((k, g / (k ** 1.5)))
                k += 1
            wob = wob * 0.9 + rng.uniform(-jitter, jitter)
        f0 = pitch(p) * (1.0 + wob)
        phase += TWO_PI * f0 / RATE
        s = 0.0
        for k, w in weights:
            s += w * math.sin(k * phase)
        out[i] = (s + breath * asp_lp(asp(rng.uniform(-1, 1))) * 4.0) * env[i]
    return out


def contour(points):
    """Piecewise smooth pitch contour from (position, Hz) pairs."""
    def f(p):
        for j in range(len(points) - 1):
            if points[j + 1][0] >= p:
                break
        p0, h0 = points[j]
        p1, h1 = points[j + 1]
        u = 0.0 if p1 <= p0 else min(1.0, max(0.0, (p - p0) / (p1 - p0)))
        u = u * u * (3 - 2 * u)
        return h0 * (h1 / h0) ** u
    return f


# ---------------------------------------------------------------- effects

def snd_up(rng):
    # soft pop: a round tone falling in pitch, quick decay
    n = int(0.11 * RATE)
    env = env_adsr(n, 0.002, 0.028, 0.0, 0.01)
    pop = tone(880, 0.11, ((1, 1.0), (2, 0.18)), env, glide_to=360)
    click = noise_burst(rng, 0.11, "bp", 2500, 1.2, env_adsr(n, 0.001, 0.004, 0.0, 0.005))
    return [a + 0.25 * b for a, b in zip(pop, click)]


def snd_down(rng):
    # softer tick for the press: shorter, higher and quieter than the release pop
    n = int(0.06 * RATE)
    env = env_adsr(n, 0.001, 0.012, 0.0, 0.008)
    tick = tone(1320, 0.06, ((1, 1.0), (3, 0.08)), env, glide_to=1050)
    return tick


def snd_cream(rng):
    # gentle squish (filtered noise with a moving band) and a few sparkles on top
    seconds = 0.75
    n = int(seconds * RATE)
    out = [0.0] * n
    flt = Biquad("bp", 400, 2.5)
    env = env_adsr(n, 0.05, 0.18, 0.25, 0.3)
    for i in range(n):
        p = i / n
        if i % 32 == 0:
            flt.set("bp", 300 + 500 * math.sin(math.pi * min(1.0, p * 1.6)) ** 2, 2.5)
        out[i] = flt(rng.uniform(-1, 1)) * env[i] * 1.6
    notes = [84, 88, 91, 96, 93]
    for j, m in enumerate(notes):
        start = int((0.12 + 0.09 * j + rng.uniform(-0.01, 0.01)) * RATE)
        d = 0.28
        e = env_adsr(int(d * RATE), 0.002, 0.06, 0.0, 0.05)
        mix_into(out, tone(midi_hz(m), d, ((1, 1.0), (2.76, 0.2)), e), start, 0.28)
    return out


def brassy(m, seconds, level=1.0):
    n = int(seconds * RATE)
    env = env_adsr(n, 0.02, 0.35, 0.55, 0.12)
    return [v * level for v in tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.45), (3, 0.25), (4, 0.12), (5, 0.06)),
                                    env, vibrato=0.004, vib_rate=5.5)]


def snd_finish(rng):
    # short happy fanfare: rising arpeggio, then a held major chord with a sparkle run
    out = silence(2.1)
    for j, m in enumerate((72, 76, 79)):
        mix_into(out, brassy(m, 0.22), int(j * 0.14 * RATE), 0.5)
    mix_into(out, brassy(84, 0.2), int(0.42 * RATE), 0.5)
    for m in (72, 76, 79, 84):
        mix_into(out, brassy(m, 1.45, 0.9), int(0.62 * RATE), 0.28)
    mix_into(out, brassy(60, 1.45), int(0.62 * RATE), 0.3)
    for j, m in enumerate((88, 91, 96, 100, 103)):
        d = 0.35
        e = env_adsr(int(d * RATE), 0.002, 0.08, 0.0, 0.08)
        mix_into(out, tone(midi_hz(m), d, ((1, 1.0), (2.76, 0.15)), e), int((0.7 + 0.07 * j) * RATE), 0.18)
    return out


def snd_scream(rng):
    # a child's surprised "oh!": breathy onset, pitch jumps up and falls back
    seconds = 0.5
    n = int(seconds * RATE)
    env = env_adsr(n, 0.03, 0.25, 0.5, 0.16)
    pitch = contour([(0.0, 420), (0.22, 560), (0.7, 470), (1.0, 380)])
    return voice(pitch, [(0.0, "o"), (0.6, "o"), (1.0, "u")], seconds, env, rng, breath=0.12)


OUCHES = [
    # (start Hz, peak Hz, end Hz, seconds, ends with "ch")
    (330, 380, 260, 0.55, False),
    (400, 450, 320, 0.5, True),
    (470, 520, 380, 0.55, False),
    (540, 600, 440, 0.48, True),
]


def snd_ouch(rng, k):
    f0, f1, f2, seconds, ch = OUCHES[k]
    voiced = seconds - (0.1 if ch else 0.0)
    n = int(voiced * RATE)
    env = env_adsr(n, 0.025, voiced * 0.5, 0.45, 0.12 if not ch else 0.04)
    pitch = contour([(0.0, f0), (0.18, f1), (1.0, f2)])
    out = voice(pitch, [(0.0, "a"), (0.35, "a"), (0.9, "u"), (1.0, "u")], voiced, env, rng, breath=0.07)
    if ch:
        # "ch": a soft hiss after a short closure
        out += silence(0.02)
        m = int(0.08 * RATE)
        out += [v * 0.7 for v in noise_burst(rng, 0.08, "bp", 3800, 1.5, env_adsr(m, 0.01, 0.03, 0.2, 0.03))]
    return out


# ---------------------------------------------------------------- music

class Reverb:
    """Small Schroeder reverb: four combs into two all-passes."""

    def __init__(self, room=0.78):
        self.combs = [[[0.0] * d, 0, room] for d in (1116 // 2, 1188 // 2, 1277 // 2, 1356 // 2)]
        self.aps = [[[0.0] * d, 0] for d in (225, 341)]

    def __call__(self, x):
        s = 0.0
        for c in self.combs:
            buf, i, g = c
            y = buf[i]
            buf[i] = x + y * g
            c[1] = (i + 1) % len(buf)
            s += y
        s *= 0.25
        for a in self.aps:
            buf, i = a
            y = buf[i]
            v = s + y * 0.5
            buf[i] = v
            a[1] = (i + 1) % len(buf)
            s = y - v * 0.5
        return s


def loop_reverb(buf, wet):
    """Reverb on a loop: run it over the loop twice and keep the second pass, so the tail of
    the end is already sounding at the start and the seam stays clean."""
    rv = Reverb()
    n = len(buf)
    for v in buf:
        rv(v)
    return [buf[i] + wet * rv(buf[i]) for i in range(n)]


def pluck(m, seconds, bright=1.0):
    n = int(seconds * RATE)
    env = env_adsr(n, 0.004, seconds * 0.35, 0.0, 0.03)
    return tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.35 * bright), (3, 0.12 * bright), (4, 0.05 * bright)), env)


def marimba(m, seconds):
    n = int(seconds * RATE)
    env = env_adsr(n, 0.003, 0.16, 0.0, 0.03)
    return tone(midi_hz(m), seconds, ((1, 1.0), (3.9, 0.12), (9.2, 0.03)), env)


def bass(m, seconds):
    n = int(seconds * RATE)
    env = env_adsr(n, 0.006, seconds * 0.5, 0.3, 0.05)
    return tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.3), (3, 0.08)), env)


def pad(m, seconds):
    n = int(seconds * RATE)
    env = env_adsr(n, seconds * 0.3, seconds, 0.8, seconds * 0.35)
    return tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.2), (3, 0.05)), env, vibrato=0.003, vib_rate=4.0)


def kick(seconds=0.18):
    n = int(seconds * RATE)
    return tone(120, seconds, ((1, 1.0),), env_adsr(n, 0.002, 0.05, 0.0, 0.03), glide_to=50)


def hat(rng, seconds=0.05, level=1.0):
    n = int(seconds * RATE)
    return [v * level for v in noise_burst(rng, seconds, "bp", 7000, 0.9, env_adsr(n, 0.001, 0.012, 0.0, 0.01))]


# chords as MIDI roots with major/minor triads; melodies picked from the chord's scale notes
C_MAJOR = [0, 2, 4, 7, 9]  # pentatonic keeps every random note friendly


def chord_notes(root, minor):
    return [root, root + (3 if minor else 4), root + 7]


def melody_line(rng, bars, beats_per_bar, chords, low, high, rest_chance):
    """One note per half beat, stepping mostly by neighbours of the pentatonic scale; the bar's
    strong beats prefer chord tones."""
    scale = [m for m in range(low, high + 1) if (m % 12) in C_MAJOR]
    notes = []
    idx = len(scale) // 2
    for bar in range(bars):
        root, minor = chords[bar % len(chords)]
        tones = {n % 12 for n in chord_notes(root, minor)}
        for half in range(beats_per_bar * 2):
            if half % 2 == 1 and rng.random() < rest_chance:
                notes.append(None)
                continue
            step = rng.choice((-2, -1, -1, 0, 1, 1, 2))
            idx = max(0, min(len(scale) - 1, idx + step))
            if half % 4 == 0:
                # strong beat: move to the nearest chord tone
                best = min(range(len(scale)), key=lambda j: (scale[j] % 12 not in tones, abs(j - idx)))
                idx = best
            notes.append(scale[idx])
    return notes


def render_loop(rng, bpm, bars, chords, style):
    beat = 60.0 / bpm
    n = int(round(bars * 4 * beat * RATE))
    out = [0.0] * n
    b2s = lambda b: int(round(b * beat * RATE))  # noqa: E731
    motif = melody_line(rng, 2, 4, chords[:2], 67, 84, 0.3)
    line = []
    for section in range(bars // 2):
        if section % 2 == 0:
            line += motif  # the tune comes back every other two bars
        else:
            line += melody_line(rng, 2, 4, chords[(2 * section) % len(chords):] + chords, 67, 86, 0.35)
    for bar in range(bars):
        root, minor = chords[bar % len(chords)]
        ch = chord_notes(root, minor)
        t0 = bar * 4
        if style == "menu":
            for b in range(4):
                mix_into(out, bass(root - 12 if b % 2 == 0 else root - 5, beat * 0.9), b2s(t0 + b), 0.5, True)
                for j, m in enumerate(ch):
                    mix_into(out, pluck(m + 12, beat * 0.45, 0.7), b2s(t0 + b + 0.5) + j * 40, 0.13, True)
                mix_into(out, kick(), b2s(t0 + b), 0.45 if b % 2 == 0 else 0.25, True)
                mix_into(out, hat(rng), b2s(t0 + b + 0.5), 0.12, True)
        else:
            mix_into(out, bass(root - 12, beat * 1.9), b2s(t0), 0.4, True)
            mix_into(out, bass(root - 5, beat * 1.9), b2s(t0 + 2), 0.32, True)
            for m in ch:
                mix_into(out, pad(m + 12, beat * 4.2), b2s(t0), 0.05, True)
            for b in range(4):
                mix_into(out, hat(rng, 0.04), b2s(t0 + b + 0.5), 0.06, True)
    for i, m in enumerate(line):
        if m is None:
            continue
        start = b2s(i * 0.5)
        if style == "menu":
            mix_into(out, pluck(m, beat * 0.6, 1.0), start, 0.32, True)
        else:
            mix_into(out, marimba(m, beat * 0.9), start, 0.36, True)
    return loop_reverb(out, 0.35 if style == "game" else 0.22)


def music_menu(rng):
    # bright I-V-vi-IV in C, 120 beats a minute, 12 bars = 24 s
    chords = [(60, False), (67, False), (69, True), (65, False)]
    return render_loop(rng, 120, 12, chords, "menu")


def music_game(rng):
    # calm I-vi-IV-V in F, 96 beats a minute, 8 bars = 20 s
    chords = [(65, False), (62, True), (70, False), (72, False)]
    return render_loop(rng, 96, 8, chords, "game")


# ---------------------------------------------------------------- levels and output

def audible_rms(x):
    """RMS over the part of the sound that is above -50 dB of its peak (ignores silent tails)."""
    peak = max(abs(v) for v in x) or 1.0
    floor = peak * 10 ** (-50 / 20)
    sel = [v for v in x if abs(v) > floor]
    return math.sqrt(sum(v * v for v in sel) / len(sel))


def normalise(x, rms_db, trim_db=0.0):
    target = 10 ** ((rms_db + trim_db) / 20)
    g = target / audible_rms(x)
    peak = max(abs(v) for v in x)
    if peak * g > PEAK_CEILING:
        g = PEAK_CEILING / peak
    return [v * g for v in x]


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    """Short fades so one-shot effects start and end on silence."""
    a = int(fade_in * RATE)
    b = int(fade_out * RATE)
    n = len(x)
    for i in range(min(a, n)):
        x[i] *= i / a
    for i in range(min(b, n)):
        x[n - 1 - i] *= i / b
    return x


def write_wav(path, x):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def build(out_dir):
    # (file under out_dir, maker, seed, kind, trim dB): a separate seed per sound, so changing
    # one sound leaves the others' bytes alone
    items = [
        ("up", snd_up, 101, "fx", 0.0),
        ("down", snd_down, 102, "fx", -5.0),
        ("cream", snd_cream, 103, "fx", -2.0),
        ("finish", snd_finish, 104, "fx", 0.0),
        ("scream", snd_scream, 105, "fx", -1.0),
    ]
    for k in range(4):
        items.append((f"ouch{k + 1}", (lambda kk: lambda rng: snd_ouch(rng, kk))(k), 111 + k, "fx", -1.0))
    items += [
        ("music/menu", music_menu, 201, "music", 0.0),
        ("music/game", music_game, 202, "music", -1.0),
    ]
    report = []
    for name, maker, seed, kind, trim in items:
        x = maker(random.Random(seed))
        if kind == "fx":
            x = normalise(fade_edges(x), EFFECT_RMS_DB, trim)
        else:
            x = normalise(x, MUSIC_RMS_DB, trim)
        write_wav(os.path.join(out_dir, name + ".wav"), x)
        peak = max(abs(v) for v in x)
        report.append((name, len(x) / RATE, 20 * math.log10(audible_rms(x)), 20 * math.log10(peak)))
    for name, secs, rms, peak in report:
        print(f"{name:12s} {secs:6.2f} s  rms {rms:6.1f} dBFS  peak {peak:5.1f} dBFS")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets", "snd"))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=default_out, help="output folder (default: assets/snd)")
    args = ap.parse_args()
    build(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
