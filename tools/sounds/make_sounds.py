#!/usr/bin/env python3
"""Builds every sound of the game from code: button sounds, effects, voices and both music loops.

Python 3 standard library only. Every random choice comes from random.Random with a fixed
seed, so a run on the same machine writes the same bytes each time.

    python3 tools/sounds/make_sounds.py            # writes into assets/snd/
    python3 tools/sounds/make_sounds.py --out DIR  # writes the same files under DIR
"""
import argparse
import functools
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


def snd_star(rng, k):
    # one bell of the stars' rising run: a pentatonic step up per star, a sparkle on top
    m = (84, 86, 88, 91, 93)[k]
    out = silence(0.6)
    mix_into(out, bell(m, 0.55), 0, 0.8)
    mix_into(out, bell(m + 12, 0.3), int(0.03 * RATE), 0.25)
    return out


# ---------------------------------------------------------------- answers to the child

def snd_ahh(rng):
    # a relieved "ahh": a soft breathy sigh, pitch sinking, the vowel closing a little
    seconds = 0.6
    n = int(seconds * RATE)
    env = env_adsr(n, 0.06, 0.3, 0.55, 0.22)
    pitch = contour([(0.0, 430), (0.25, 410), (1.0, 300)])
    return voice(pitch, [(0.0, "a"), (0.6, "a"), (1.0, "o")], seconds, env, rng, breath=0.16)


def snd_giggle(rng):
    # a little giggle: four short bright "he" pulses, each a step higher, then one falling
    out = silence(0.62)
    steps = [(520, 0.0), (560, 0.12), (600, 0.24), (640, 0.36), (600, 0.48)]
    for j, (f, at) in enumerate(steps):
        d = 0.1
        e = env_adsr(int(d * RATE), 0.008, 0.04, 0.3, 0.03)
        p = contour([(0.0, f), (1.0, f * (0.92 if j == len(steps) - 1 else 1.04))])
        mix_into(out, voice(p, [(0.0, "e"), (1.0, "a")], d, e, rng, breath=0.2), int(at * RATE), 0.9)
    return out


def snd_hum(rng):
    # a happy closed-mouth hum: up a third and back down, on "u" with little breath
    seconds = 0.7
    n = int(seconds * RATE)
    env = env_adsr(n, 0.05, 0.3, 0.6, 0.2)
    pitch = contour([(0.0, 392), (0.4, 494), (0.7, 494), (1.0, 440)])
    return voice(pitch, [(0.0, "u"), (1.0, "u")], seconds, env, rng, breath=0.05)


def snd_hmhm(rng):
    # a gentle "hm-hm" (not quite): two short hums, the second a step lower
    out = silence(0.5)
    for f0, f1, at in ((330, 350, 0.0), (300, 270, 0.24)):
        d = 0.2
        e = env_adsr(int(d * RATE), 0.02, 0.08, 0.5, 0.06)
        mix_into(out, voice(contour([(0.0, f0), (1.0, f1)]), [(0.0, "u"), (1.0, "u")], d, e, rng, breath=0.04),
                 int(at * RATE), 1.0)
    return out


def snd_pop(rng):
    # the soft pop of a heal done: a round low bubble rising in pitch, no click
    n = int(0.12 * RATE)
    env = env_adsr(n, 0.003, 0.05, 0.0, 0.02)
    return tone(300, 0.12, ((1, 1.0), (2, 0.1)), env, glide_to=720)


# The notes that rise as a level nears its end: C major pentatonic from G4 up (one per step).
PENTATONIC_STEPS = [67, 69, 72, 74, 76, 79, 81, 84]


def snd_note(rng, m):
    # a small bell, short and round, so that quick heals do not smear into each other
    d = 0.4
    e = env_adsr(int(d * RATE), 0.002, 0.12, 0.0, 0.1)
    return tone(midi_hz(m), d, ((1, 1.0), (2, 0.25), (3.0, 0.08)), e)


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


# Instruments: pure functions of their arguments, so each distinct note is made once and mixed
# wherever it plays (the tunes repeat their notes a great deal; this keeps the script quick).

@functools.lru_cache(maxsize=None)
def pluck(m, seconds, bright=1.0):
    n = int(seconds * RATE)
    env = env_adsr(n, 0.004, seconds * 0.35, 0.0, 0.03)
    return tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.35 * bright), (3, 0.12 * bright), (4, 0.05 * bright)), env)


@functools.lru_cache(maxsize=None)
def marimba(m, seconds):
    n = int(seconds * RATE)
    env = env_adsr(n, 0.003, 0.16, 0.0, 0.03)
    return tone(midi_hz(m), seconds, ((1, 1.0), (3.9, 0.12), (9.2, 0.03)), env)


@functools.lru_cache(maxsize=None)
def bell(m, seconds):
    # small glockenspiel: inharmonic partials, quick strike, long soft ring
    n = int(seconds * RATE)
    env = env_adsr(n, 0.002, seconds * 0.3, 0.0, 0.05)
    return tone(midi_hz(m), seconds, ((1, 1.0), (2.76, 0.22), (5.4, 0.06)), env)


@functools.lru_cache(maxsize=None)
def flute(m, seconds):
    # soft breathy-free whistle: slow attack, held, a little vibrato
    n = int(seconds * RATE)
    env = env_adsr(n, 0.04, 0.2, 0.7, min(0.08, seconds * 0.3))
    return tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.22), (3, 0.07)), env, vibrato=0.004, vib_rate=5.0)


@functools.lru_cache(maxsize=None)
def bass(m, seconds):
    n = int(seconds * RATE)
    env = env_adsr(n, 0.006, seconds * 0.5, 0.3, 0.05)
    return tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.3), (3, 0.08)), env)


@functools.lru_cache(maxsize=None)
def pad(m, seconds):
    n = int(seconds * RATE)
    env = env_adsr(n, seconds * 0.3, seconds, 0.8, seconds * 0.35)
    return tone(midi_hz(m), seconds, ((1, 1.0), (2, 0.2), (3, 0.05)), env, vibrato=0.003, vib_rate=4.0)


@functools.lru_cache(maxsize=None)
def kick(seconds=0.18):
    n = int(seconds * RATE)
    return tone(120, seconds, ((1, 1.0),), env_adsr(n, 0.002, 0.05, 0.0, 0.03), glide_to=50)


def hat(rng, seconds=0.05, level=1.0):
    n = int(seconds * RATE)
    return [v * level for v in noise_burst(rng, seconds, "bp", 7000, 0.9, env_adsr(n, 0.001, 0.012, 0.0, 0.01))]


def shaker(rng, seconds=0.09):
    n = int(seconds * RATE)
    return noise_burst(rng, seconds, "bp", 5200, 1.4, env_adsr(n, 0.012, 0.03, 0.0, 0.03))


def clap(rng, seconds=0.12):
    n = int(seconds * RATE)
    return noise_burst(rng, seconds, "bp", 1600, 1.1, env_adsr(n, 0.002, 0.035, 0.0, 0.04))


# chords as MIDI roots with major/minor triads; melodies picked from the key's pentatonic scale
C_MAJOR = [0, 2, 4, 7, 9]  # pentatonic keeps every random note friendly
F_MAJOR = [5, 7, 9, 0, 2]


def chord_notes(root, minor):
    return [root, root + (3 if minor else 4), root + 7]


def scale_notes(scale, low, high):
    return [m for m in range(low, high + 1) if (m % 12) in scale]


def melody_line(rng, bars, beats_per_bar, chords, low, high, rest_chance, scale=C_MAJOR, per_beat=2):
    """per_beat notes a beat (2: eighths, 1: quarters), stepping mostly by neighbours of the
    pentatonic scale; every second beat lands on a chord tone."""
    scale = scale_notes(scale, low, high)
    notes = []
    idx = len(scale) // 2
    for bar in range(bars):
        root, minor = chords[bar % len(chords)]
        tones = {n % 12 for n in chord_notes(root, minor)}
        for k in range(beats_per_bar * per_beat):
            if k % 2 == 1 and rng.random() < rest_chance:
                notes.append(None)
                continue
            step = rng.choice((-2, -1, -1, 0, 1, 1, 2))
            idx = max(0, min(len(scale) - 1, idx + step))
            if k % (2 * per_beat) == 0:
                # strong beat: move to the nearest chord tone
                best = min(range(len(scale)), key=lambda j: (scale[j] % 12 not in tones, abs(j - idx)))
                idx = best
            notes.append(scale[idx])
    return notes


def vary(rng, line, scale, per_beat=2, fill=0.5):
    """The same phrase with new notes between its strong beats: the strong-beat notes carry the
    tune and stay, the others move to a neighbouring scale note and some rests fill in."""
    notes = scale_notes(scale, 36, 108)
    out = []
    last = next(m for m in line if m is not None)
    for k, m in enumerate(line):
        if k % (2 * per_beat) == 0 and m is not None:
            out.append(m)
        elif m is None:
            out.append(notes[notes.index(last) + rng.choice((-1, 1))] if rng.random() < fill else None)
        else:
            out.append(notes[notes.index(m) + rng.choice((-1, 1, 1))])
        if out[-1] is not None:
            last = out[-1]
    return out


def pick_up(start, target, scale):
    """A bar of eighths leading into target (the loop's first note) from start (the last note
    before it): a held note on start's side of target, then five scale notes running to target."""
    notes = scale_notes(scale, 36, 108)
    j = notes.index(target)
    if start > target:
        return [notes[j + 6], None, None] + notes[j + 5:j:-1]
    return [notes[j - 6], None, None] + notes[j - 5:j]


class Song:
    """A loop made of named sections of bars; every note is mixed in modulo the loop length."""

    def __init__(self, bpm, plan):
        self.beat = 60.0 / bpm
        self.sections = []  # (name, first bar, chords)
        bar = 0
        for name, chords in plan:
            self.sections.append((name, bar, chords))
            bar += len(chords)
        self.bar_count = bar
        self.out = [0.0] * self.at(bar * 4)

    def at(self, beats):
        return int(round(beats * self.beat * RATE))

    def add(self, src, beats, gain, offset=0):
        mix_into(self.out, src, self.at(beats) + offset, gain, wrap=True)

    def play(self, line, first_bar, inst, gain, per_beat=2):
        for k, m in enumerate(line):
            if m is not None:
                self.add(inst(m), first_bar * 4 + k / per_beat, gain)

    def bars(self):
        """(section name, bar number, bar within its section, root, minor) for every bar."""
        for name, first, chords in self.sections:
            for j, (root, minor) in enumerate(chords):
                yield name, first + j, j, root, minor

    def spans(self):
        return [(name, self.at(first * 4), self.at((first + len(chords)) * 4)) for name, first, chords in self.sections]


def phrases(rng, motif, chords, low, high, rest_chance, scale, per_beat=2, motif_bars=2):
    """The motif every other phrase, new answers between: the tune is recognisable, not a copy."""
    line = []
    for p in range(len(chords) // motif_bars):
        if p % 2 == 0:
            line += motif
        else:
            at = p * motif_bars
            line += melody_line(rng, motif_bars, 4, chords[at:at + motif_bars], low, high, rest_chance, scale,
                                per_beat)
    return line


def music_menu(rng):
    # bright and bouncy in C, 120 beats a minute (a bar is 2 s), 46 bars = 92 s:
    #   A  16 bars I-V-vi-IV: bass on every beat, plucked chords on the off-beats, pluck tune
    #   B  12 bars on IV, V, iii, ii: half-time, a held pad, marimba broken chords, flute tune
    #   A' 16 bars I-V-vi-IV: the tune's in-between notes changed, a bell an octave up, claps
    #   turn 2 bars ii-V, ending in a run into the tune's first note
    a = [(60, False), (67, False), (69, True), (65, False)]
    b = [(65, False), (67, False), (64, True), (69, True), (62, True), (67, False), (60, False), (69, True),
         (65, False), (64, True), (62, True), (67, False)]
    turn = [(62, True), (67, False)]
    song = Song(120, [("A", a * 4), ("B", b), ("A'", a * 4), ("turn", turn)])
    beat = song.beat
    sc = C_MAJOR

    motif = melody_line(rng, 2, 4, a[:2], 67, 84, 0.3, sc)
    tune_a = phrases(rng, motif, a * 4, 67, 86, 0.35, sc)
    b_motif = melody_line(rng, 4, 4, b[:4], 64, 81, 0.25, sc, per_beat=1)
    tune_b = b_motif + melody_line(rng, 4, 4, b[4:8], 64, 81, 0.3, sc, 1) + vary(rng, b_motif, sc, 1, 0.3)
    tune_a2 = phrases(rng, vary(rng, motif, sc), a * 4, 67, 86, 0.3, sc)
    tune_turn = melody_line(rng, 1, 4, turn, 69, 84, 0.5, sc)
    tune_turn += pick_up([m for m in tune_turn if m is not None][-1], motif[0], sc)

    for name, bar, j, root, minor in song.bars():
        ch = chord_notes(root, minor)
        t0 = bar * 4
        if name == "B":
            song.add(bass(root - 12, beat * 1.9), t0, 0.5)
            song.add(bass(root - 5, beat * 1.9), t0 + 2, 0.4)
            for m in ch:
                song.add(pad(m + 12, beat * 4.2), t0, 0.045)
            arp = [ch[0], ch[1], ch[2], ch[0] + 12, ch[2], ch[1], ch[2], ch[0] + 12]
            for k, m in enumerate(arp):
                song.add(marimba(m + 12, beat * 0.6), t0 + k * 0.5, 0.13 if k % 2 == 0 else 0.09)
            song.add(kick(), t0, 0.4)
            song.add(kick(), t0 + 2, 0.2)
            for k in range(8):
                song.add(shaker(rng), t0 + k * 0.5, 0.05 if k % 2 == 0 else 0.08)
            continue
        for k in range(4):
            song.add(bass(root - 12 if k % 2 == 0 else root - 5, beat * 0.9), t0 + k, 0.5)
            for i, m in enumerate(ch):
                song.add(pluck(m + 12, beat * 0.45, 0.7), t0 + k + 0.5, 0.13, i * 40)
            song.add(kick(), t0 + k, 0.45 if k % 2 == 0 else 0.25)
            song.add(hat(rng), t0 + k + 0.5, 0.12)
            if name == "A'" and k % 2 == 1:
                song.add(clap(rng), t0 + k, 0.1)

    first = {name: first for name, first, _ in song.sections}
    song.play(tune_a, first["A"], lambda m: pluck(m, beat * 0.6, 1.0), 0.32)
    song.play(tune_b, first["B"], lambda m: flute(m, beat * 0.95), 0.3, per_beat=1)
    song.play(tune_a2, first["A'"], lambda m: pluck(m, beat * 0.6, 1.0), 0.3)
    # the bell doubles the on-beat notes an octave up, short of the shrill top
    sparkle = [None if m is None or k % 2 else m + 12 if m < 82 else m for k, m in enumerate(tune_a2)]
    song.play(sparkle, first["A'"], lambda m: bell(m, beat * 0.9), 0.08)
    song.play(tune_turn, first["turn"], lambda m: pluck(m, beat * 0.6, 1.0), 0.3)
    return loop_reverb(song.out, 0.22), song.spans()


def music_game(rng):
    # calm and playful in F, 96 beats a minute (a bar is 2.5 s), 38 bars = 95 s:
    #   A  12 bars I-vi-IV-V: bass, soft pad, marimba tune, light hat
    #   B  12 bars on IV, V, iii, ii: no pad, plucked broken chords, a low flute tune, shaker
    #   A' 12 bars I-vi-IV-V: pad back, the tune's in-between notes changed, bell an octave up
    #   turn 2 bars ii-V, ending in a run into the tune's first note
    a = [(65, False), (62, True), (70, False), (72, False)]
    b = [(70, False), (72, False), (69, True), (62, True), (67, True), (72, False), (65, False), (62, True),
         (70, False), (72, False), (67, True), (72, False)]
    turn = [(67, True), (72, False)]
    song = Song(96, [("A", a * 3), ("B", b), ("A'", a * 3), ("turn", turn)])
    beat = song.beat
    sc = F_MAJOR
    b_level = 0.8  # the held bass and flute fill B more than A's short notes: keep it level with A

    motif = melody_line(rng, 2, 4, a[:2], 67, 84, 0.3, sc)
    tune_a = phrases(rng, motif, a * 3, 67, 86, 0.35, sc)
    b_motif = melody_line(rng, 4, 4, b[:4], 62, 77, 0.3, sc, per_beat=1)
    tune_b = b_motif + melody_line(rng, 4, 4, b[4:8], 62, 77, 0.35, sc, 1) + vary(rng, b_motif, sc, 1, 0.3)
    tune_a2 = phrases(rng, vary(rng, motif, sc), a * 3, 67, 86, 0.3, sc)
    tune_turn = melody_line(rng, 1, 4, turn, 67, 81, 0.5, sc)
    tune_turn += pick_up([m for m in tune_turn if m is not None][-1], motif[0], sc)

    for name, bar, j, root, minor in song.bars():
        ch = chord_notes(root, minor)
        t0 = bar * 4
        if name == "B":
            song.add(bass(root - 12, beat * 3.6), t0, 0.42 * b_level)
            song.add(bass(root - 5, beat * 0.9), t0 + 3, 0.25 * b_level)
            arp = [ch[0], ch[1], ch[2], ch[1], ch[0] + 12, ch[2], ch[1], ch[2]]
            for k, m in enumerate(arp):
                song.add(pluck(m, beat * 0.5, 0.5), t0 + k * 0.5, (0.12 if k % 2 == 0 else 0.08) * b_level)
            song.add(kick(), t0, 0.25 * b_level)
            for k in range(4):
                song.add(shaker(rng), t0 + k + 0.5, 0.06 * b_level)
            continue
        song.add(bass(root - 12, beat * 1.9), t0, 0.4)
        song.add(bass(root - 5, beat * 1.9), t0 + 2, 0.32)
        for m in ch:
            song.add(pad(m + 12, beat * 4.2), t0, 0.05)
        for k in range(4):
            song.add(hat(rng, 0.04), t0 + k + 0.5, 0.06)
            if name == "A'":
                song.add(shaker(rng), t0 + k, 0.035)

    first = {name: first for name, first, _ in song.sections}
    song.play(tune_a, first["A"], lambda m: marimba(m, beat * 0.9), 0.36)
    song.play(tune_b, first["B"], lambda m: flute(m, beat * 0.95), 0.3 * b_level, per_beat=1)
    song.play(tune_a2, first["A'"], lambda m: marimba(m, beat * 0.9), 0.34)
    # the bell doubles only the strong-beat notes, an octave up short of the shrill top: a
    # sparkle, not a second tune
    sparkle = [None if m is None or k % 4 else m + 12 if m < 82 else m for k, m in enumerate(tune_a2)]
    song.play(sparkle, first["A'"], lambda m: bell(m, beat * 1.6), 0.09)
    song.play(tune_turn, first["turn"], lambda m: marimba(m, beat * 0.9), 0.34)
    return loop_reverb(song.out, 0.35), song.spans()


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
    ]
    for k in range(5):
        items.append((f"star{k + 1}", (lambda kk: lambda rng: snd_star(rng, kk))(k), 141 + k, "fx", -3.0))
    items += [
        ("ahh", snd_ahh, 121, "fx", -1.0),
        ("giggle", snd_giggle, 122, "fx", -1.0),
        ("hum", snd_hum, 123, "fx", -2.0),
        ("hmhm", snd_hmhm, 124, "fx", -4.0),
        ("pop", snd_pop, 125, "fx", -4.0),
    ]
    for k, m in enumerate(PENTATONIC_STEPS):
        items.append((f"note{k}", (lambda mm: lambda rng: snd_note(rng, mm))(m), 131 + k, "fx", -3.0))
    items += [
        ("music/menu", music_menu, 201, "music", 0.0),
        ("music/game", music_game, 202, "music", -1.0),
    ]
    report = []
    for name, maker, seed, kind, trim in items:
        spans = []
        if kind == "fx":
            x = normalise(fade_edges(maker(random.Random(seed))), EFFECT_RMS_DB, trim)
        else:
            x, spans = maker(random.Random(seed))
            x = normalise(x, MUSIC_RMS_DB, trim)
        write_wav(os.path.join(out_dir, name + ".wav"), x)
        peak = max(abs(v) for v in x)
        report.append((name, len(x) / RATE, 20 * math.log10(audible_rms(x)), 20 * math.log10(peak), x, spans))
    for name, secs, rms, peak, x, spans in report:
        print(f"{name:12s} {secs:6.2f} s  rms {rms:6.1f} dBFS  peak {peak:5.1f} dBFS")
        if spans:
            print_loop_report(x, spans)


def db(v):
    return 20 * math.log10(max(v, 1e-9))


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x))


def print_loop_report(x, spans):
    """Per section: level, and zero crossings a second as a rough measure of brightness; then the
    seam, in 16-bit steps as written, against the tune's own sample-to-sample steps."""
    for name, a, b in spans:
        part = x[a:b]
        zc = sum(1 for i in range(1, len(part)) if (part[i - 1] < 0) != (part[i] < 0)) / ((b - a) / RATE)
        print(f"  {name:5s} {a / RATE:6.2f}-{b / RATE:6.2f} s  rms {db(rms(part)):6.1f} dBFS  "
              f"zero crossings {zc:5.0f}/s")
    q = [max(-32767, min(32767, int(round(v * 32767)))) for v in x]
    steps = sorted(abs(q[i + 1] - q[i]) for i in range(len(q) - 1))
    w = int(0.05 * RATE)
    print(f"  seam: last->first step {abs(q[0] - q[-1])} (median step {steps[len(steps) // 2]}, "
          f"95th percentile {steps[len(steps) * 95 // 100]}); rms last/first 50 ms "
          f"{db(rms(x[-w:])):.1f}/{db(rms(x[:w])):.1f} dBFS")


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
