// Appended to the program's glue (--post-js). Once main has waited for a key it is no longer
// on the page's call stack: each wait returns to the event loop, and the page resumes main when
// a key comes (Asyncify). So its final return comes back through Asyncify's promise rather
// than to the caller that started it; here it ends the program as a return from main does:
// exit handlers (the last frame), then Module.onExit with main's status.
addOnPostRun(function () {
  if (!Asyncify.currData) return;  // main never waited: it has ended already
  Asyncify.whenDone().then(function (status) {
    callUserCallback(function () {
      exit(status);
    });
  });
});
