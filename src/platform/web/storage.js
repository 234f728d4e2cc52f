// Runs before the program starts (emscripten --pre-js). The preference folder (SDL's pref path,
// under /libsdl) lives in the browser's persistent storage: it is read from IndexedDB before
// main, and copied back after every write of the preference file and when the page is hidden.
// A connection the browser closes (the site's data cleared, a database deleted by another tab)
// is dropped and opened again, so the writes after it are kept. A storage that is full or
// refused says so once on the console and Module.progressKept turns false (the parents' corner
// says so); the game goes on in memory. The browser is asked to keep the storage (persist()).
var STORE = '/libsdl';
Module.progressKept = true;
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir(STORE);
  FS.mount(IDBFS, {}, STORE);
  addRunDependency('saved-progress');
  FS.syncfs(true, function (err) {
    if (err) {
      Module.progressKept = false;
      console.warn('Saved progress cannot be read from this browser: ' + describeStorageError(err));
    }
    watchConnection();
    removeRunDependency('saved-progress');
  });
  if (typeof navigator !== 'undefined' && navigator.storage && navigator.storage.persist)
    navigator.storage.persist().then(function (granted) { Module.storagePersisted = granted; },
                                     function () { Module.storagePersisted = false; });
});

// The cached connection is forgotten as soon as the browser closes it.
function watchConnection() {
  var db = IDBFS.dbs[STORE];
  if (!db || db.watched) return;
  db.watched = true;
  db.onclose = function () { if (IDBFS.dbs[STORE] === db) delete IDBFS.dbs[STORE]; };
  db.onversionchange = function () { db.close(); if (IDBFS.dbs[STORE] === db) delete IDBFS.dbs[STORE]; };
}

function forgetConnection() {
  var db = IDBFS.dbs[STORE];
  if (!db) return;
  try { db.close(); } catch (e) { /* already closed */ }
  delete IDBFS.dbs[STORE];
}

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
  var retried = false;
  var done = function (err) {
    if (err && !retried) {
      // A closed or deleted database: once more on a new connection.
      retried = true;
      forgetConnection();
      FS.syncfs(false, done);
      return;
    }
    watchConnection();
    persistBusy = false;
    Module.persistPending = persistAgain;
    var problem = err ? describeStorageError(err) : '';
    if (problem && problem !== persistProblem)
      console.warn('Progress cannot be saved in this browser: ' + problem);
    else if (!problem && persistProblem)
      console.log('Progress is saved in this browser again');
    persistProblem = problem;
    Module.progressKept = !problem;
    if (persistAgain) { persistAgain = false; Module.persistPrefs(); }
  };
  FS.syncfs(false, done);
};

function saveOnHide() {
  if (Module._game_flush) Module._game_flush();
}
addEventListener('pagehide', saveOnHide);
addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') saveOnHide();
});
