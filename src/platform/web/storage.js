// Runs before the program starts (emscripten --pre-js). The preference folder (SDL's pref path,
// under /libsdl) lives in the browser's persistent storage: it is read from IndexedDB before
// main, and copied back after every write of the preference file and when the page is hidden.
// A storage that is full or refused says so once on the console; the game goes on in memory.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('saved-progress');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Saved progress cannot be read from this browser: ' + describeStorageError(err));
    removeRunDependency('saved-progress');
  });
});

function describeStorageError(err) {
  return String((err && (err.message || err.name)) || err);
}

var persistBusy = false, persistAgain = false, persistProblem = '';
// True while a copy into the browser's storage is under way or asked for (the tests wait on it).
Module.persistPending = false;
Module.persistPrefs = function () {
  Module.persistPending = true;
  if (persistBusy) { persistAgain = true; return; }
  persistBusy = true;
  FS.syncfs(false, function (err) {
    persistBusy = false;
    Module.persistPending = persistAgain;
    var problem = err ? describeStorageError(err) : '';
    if (problem && problem !== persistProblem)
      console.warn('Progress cannot be saved in this browser: ' + problem);
    else if (!problem && persistProblem)
      console.log('Progress is saved in this browser again');
    persistProblem = problem;
    if (persistAgain) { persistAgain = false; Module.persistPrefs(); }
  });
};

function saveOnHide() {
  if (Module._game_flush) Module._game_flush();
}
addEventListener('pagehide', saveOnHide);
addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') saveOnHide();
});
