// The other tabs of the same deck: what one tab keeps, it tells the others at once.

// `heard(message)` gets what the other tabs post; `post` tells them. Where the browser has
// no BroadcastChannel, posting does nothing.
export function openTabChannel(name, heard) {
  if (typeof BroadcastChannel === 'undefined') return { post() {} };
  const channel = new BroadcastChannel(name);
  channel.onmessage = (event) => heard(event.data);
  return { post: (message) => channel.postMessage(message) };
}
