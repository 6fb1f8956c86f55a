// Progress moved between devices as a file: a download from a blob: URL, and a file the
// learner picks.

export function downloadJson(fileName, value) {
  const url = URL.createObjectURL(new Blob([JSON.stringify(value)], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The parsed contents of `file`, or undefined when it is not JSON.
export async function readJson(file) {
  try {
    return JSON.parse(await file.text());
  } catch (e) {
    return undefined;
  }
}
