// The installed app's service worker (the page of `zandel-cli --export study-app`, served
// with its manifest from a web host): registered so that the app runs offline, and a new
// export offered once its worker is ready, never forced on a page in the middle of a
// review. The single-file page has no manifest and registers nothing.

// `offer(takeOver)` shows the offer; calling `takeOver` reloads into the new version.
export function startAppUpdates(offer) {
  const worker = navigator.serviceWorker;
  if (!worker || !document.querySelector('link[rel="manifest"]')) return;
  let reloading = false;
  worker.addEventListener('controllerchange', () => {
    if (reloading) location.reload();
  });
  worker.register('sw.js').then((registration) => {
    const offerWaiting = () => {
      const waiting = registration.waiting;
      // The first worker takes over by itself; only a later one waits for the learner.
      if (!waiting || !worker.controller) return;
      offer(() => {
        reloading = true;
        waiting.postMessage('take-over');
      });
    };
    offerWaiting();
    registration.addEventListener('updatefound', () => {
      const installing = registration.installing;
      if (!installing) return;
      installing.addEventListener('statechange', () => {
        if (installing.state === 'installed') offerWaiting();
      });
    });
  }, () => {
    // No worker (a private window, storage refused): the app still runs while online.
  });
}
