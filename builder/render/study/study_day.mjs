// The days of the learner's calendar that the day's counts are kept under.

// The local calendar day of `time` as YYYY-MM-DD.
export function dayOf(time) {
  const d = new Date(time);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' +
    String(d.getDate()).padStart(2, '0');
}

// The `count` calendar days that end with the day of `now`, oldest first.
export function lastDays(now, count) {
  const today = new Date(now);
  const days = [];
  for (let k = count - 1; k >= 0; k--) {
    days.push(dayOf(new Date(today.getFullYear(), today.getMonth(), today.getDate() - k).getTime()));
  }
  return days;
}
