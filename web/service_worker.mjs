// Served, the page plays offline after its first visit (sw.js); from disk,
// or as the one file that carries everything, there is no worker to have.
export function registerServiceWorker(inlined) {
  if (!inlined && location.protocol !== 'file:' && 'serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`no offline copy: ${error}`));
  }
}
