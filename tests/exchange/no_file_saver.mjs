// A module hook for genanki-js, which is written for browsers: its "file-saver" import (a
// download in a page) resolves to a stub, as the tests write the package themselves.
export async function resolve(specifier, context, nextResolve) {
  if (specifier === 'file-saver')
    return { url: 'data:text/javascript,export function saveAs() {}', shortCircuit: true };
  return nextResolve(specifier, context);
}
