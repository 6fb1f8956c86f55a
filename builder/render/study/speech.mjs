// Reading aloud: only voices on the device, in the cards' language.

// Calls `changed` whenever the device's voices change; `speak` reads a text aloud with the
// voice found, and `ready` says whether there is one.
export function openSpeech(language, changed) {
  let voice = null;
  const supported = 'speechSynthesis' in window;
  function findVoice() {
    voice = null;
    if (supported && language && language !== 'und') {
      const wanted = language.toLowerCase();
      for (const v of window.speechSynthesis.getVoices()) {
        const lang = (v.lang || '').toLowerCase().replace('_', '-');
        if (v.localService && (lang === wanted || lang.startsWith(wanted + '-'))) {
          voice = v;
          break;
        }
      }
    }
    changed();
  }
  if (supported) {
    window.speechSynthesis.addEventListener('voiceschanged', findVoice);
    findVoice();
  }
  return {
    ready: () => voice !== null,
    speak(text) {
      if (!voice) return;
      const utterance = new SpeechSynthesisUtterance(text);
      utterance.voice = voice;
      utterance.lang = voice.lang;
      window.speechSynthesis.cancel();
      window.speechSynthesis.speak(utterance);
    },
  };
}
