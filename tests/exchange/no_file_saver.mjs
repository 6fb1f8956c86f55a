// Module hooks for genanki-js, which is written for browsers: its "file-saver" import (a
// download in a page) resolves to a stub, as the tests write the package themselves.
export async function resolve(specifier, context, nextResolve) {
  if (specifier === 'file-saver')
    return { url: 'data:text/javascript,export function saveAs() {}', shortCircuit: true };
  return nextResolve(specifier, context);
}

// genanki-js's bundle is an ES module in a package that does not say so: Node 18 would load
// it as CommonJS, where later versions look at its syntax.
export async function load(url, context, nextLoad) {
  if (url.endsWith('/genanki-js/dist/genanki.js'))
    return nextLoad(url, { ...context, format: 'module' });
  return nextLoad(url, context);
}
