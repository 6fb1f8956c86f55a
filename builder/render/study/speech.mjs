// Reading aloud: only voices on the device, in the language of the side read.

const usable = (language) => language && language !== 'und';

// Calls `changed` whenever the device's voices change; `ready(language)` says whether a
// voice of the device reads that language, `speak(text, language)` reads with it.
export function openSpeech(changed) {
  const supported = typeof window.speechSynthesis !== 'undefined';
  let found = new Map();
  function voiceFor(language) {
    if (!supported || !usable(language)) return null;
    const wanted = language.toLowerCase();
    if (!found.has(wanted)) {
      let voice = null;
      for (const v of window.speechSynthesis.getVoices()) {
        const lang = (v.lang || '').toLowerCase().replace('_', '-');
        if (v.localService && (lang === wanted || lang.startsWith(wanted + '-'))) {
          voice = v;
          break;
        }
      }
      found.set(wanted, voice);
    }
    return found.get(wanted);
  }
  if (supported) {
    window.speechSynthesis.addEventListener('voiceschanged', () => {
      found = new Map();
      changed();
    });
  }
  return {
    ready: (language) => voiceFor(language) !== null,
    speak(text, language) {
      const voice = voiceFor(language);
      if (!voice) return;
      const utterance = new SpeechSynthesisUtterance(text);
      utterance.voice = voice;
      utterance.lang = voice.lang;
      window.speechSynthesis.cancel();
      window.speechSynthesis.speak(utterance);
    },
  };
}
