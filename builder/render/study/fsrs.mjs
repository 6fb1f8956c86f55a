// The review scheduler: FSRS-6 (the Free Spaced Repetition Scheduler, version 6, by the
// open-spaced-repetition project), with its published default weights, learning steps of
// 1 and 10 minutes, one relearning step of 10 minutes and no fuzz. Numbers are rounded to
// eight decimals where the reference scheduler rounds them, so that both give the same
// stability, difficulty and interval for the same reviews.
const W = [0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001, 1.8722, 0.1666,
  0.796, 1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542];
export const NEW = 0, LEARNING = 1, REVIEW = 2, RELEARNING = 3;
const AGAIN = 1, HARD = 2, GOOD = 3, EASY = 4;
const LEARNING_STEPS = [1, 10];  // minutes
const RELEARNING_STEPS = [10];
const MAXIMUM_INTERVAL = 36500;  // days
const S_MIN = 0.001;
export const MINUTE = 60000;
export const DAY = 86400000;
const DECAY = -W[20];
const FACTOR = round8(Math.pow(0.9, 1 / DECAY) - 1);

function round8(x) { return +x.toFixed(8); }
function clamp(x, low, high) { return Math.min(Math.max(x, low), high); }

export function newCard() {
  return { state: NEW, stability: 0, difficulty: 0, due: 0, last: 0, reps: 0, lapses: 0,
    step: 0 };
}
// Retrievability after t days: R(t) = (1 + f·t/S)^d.
export function retrievability(days, stability) {
  return round8(Math.pow(1 + FACTOR * days / stability, DECAY));
}
function intervalModifier(retention) {
  return round8((Math.pow(retention, 1 / DECAY) - 1) / FACTOR);
}
function nextInterval(stability, retention) {
  return Math.min(Math.max(1, Math.round(stability * intervalModifier(retention))),
    MAXIMUM_INTERVAL);
}
function initialStability(grade) { return Math.max(W[grade - 1], 0.1); }
function initialDifficulty(grade) { return round8(W[4] - Math.exp((grade - 1) * W[5]) + 1); }
function nextDifficulty(difficulty, grade) {
  const change = -W[6] * (grade - 3);
  const damped = difficulty + round8(change * (10 - difficulty) / 9);
  return clamp(round8(W[7] * initialDifficulty(EASY) + (1 - W[7]) * damped), 1, 10);
}
function recallStability(difficulty, stability, r, grade) {
  const hard = grade === HARD ? W[15] : 1;
  const easy = grade === EASY ? W[16] : 1;
  return round8(clamp(stability * (1 + Math.exp(W[8]) * (11 - difficulty) *
    Math.pow(stability, -W[9]) * (Math.exp((1 - r) * W[10]) - 1) * hard * easy), S_MIN, 36500));
}
function forgetStability(difficulty, stability, r) {
  return round8(clamp(W[11] * Math.pow(difficulty, -W[12]) *
    (Math.pow(stability + 1, W[13]) - 1) * Math.exp((1 - r) * W[14]), S_MIN, 36500));
}
function shortTermStability(stability, grade) {
  const growth = Math.pow(stability, -W[19]) * Math.exp(W[17] * (grade - 3 + W[18]));
  return round8(clamp(stability * (grade >= GOOD ? Math.max(growth, 1) : growth), S_MIN, 36500));
}
// The day number of a time on the UTC calendar, the days that the reference scheduler
// counts; the page gives its own study days instead.
export const utcDay = (time) => Math.floor(time / DAY);
// The step a learning card goes to for a grade: minutes and the step's index, or null
// when the card leaves its steps for the review interval.
function learningStep(card, grade, fromState) {
  const relearning = fromState === REVIEW || fromState === RELEARNING;
  const steps = relearning ? RELEARNING_STEPS : LEARNING_STEPS;
  const index = fromState === LEARNING ? card.step + 1 : card.step;
  if (index >= steps.length) return null;
  if (fromState === REVIEW) {
    return grade === AGAIN ? { minutes: steps[Math.max(0, index)], step: 0 } : null;
  }
  if (grade === AGAIN) return { minutes: steps[0], step: 0 };
  if (grade === HARD) {
    const minutes = steps.length === 1 ? Math.round(steps[0] * 1.5)
      : Math.round((steps[0] + steps[1]) / 2);
    return { minutes, step: index };
  }
  if (grade === GOOD && index + 1 < steps.length) {
    return { minutes: steps[index + 1], step: index + 1 };
  }
  return null;
}
function applyStep(card, grade, fromState, stepState, now, retention) {
  const step = learningStep(card, grade, fromState);
  if (step && step.minutes > 0 && step.minutes < 1440) {
    card.step = step.step;
    card.state = stepState;
    card.due = now + step.minutes * MINUTE;
    card.interval = 0;
  } else {
    card.step = 0;
    card.state = REVIEW;
    card.interval = nextInterval(card.stability, retention);
    card.due = now + card.interval * DAY;
  }
}

// The card after `grade` at time `now` (milliseconds): a new object; `card` is unchanged.
// `dayOf` numbers the days whose difference is the elapsed time FSRS is given; a last
// review that seems later than now (a clock set wrong) counts as today's.
export function review(card, grade, now, retention, dayOf = utcDay) {
  const next = { ...card, reps: card.reps + 1, last: now };
  if (card.state === NEW) {
    next.difficulty = clamp(initialDifficulty(grade), 1, 10);
    next.stability = initialStability(grade);
    applyStep(next, grade, NEW, LEARNING, now, retention);
  } else if (card.state === LEARNING || card.state === RELEARNING) {
    next.difficulty = nextDifficulty(card.difficulty, grade);
    next.stability = shortTermStability(card.stability, grade);
    applyStep(next, grade, card.state, card.state, now, retention);
  } else {
    const elapsed = Math.max(0, dayOf(now) - dayOf(card.last));
    const r = retrievability(elapsed, card.stability);
    next.difficulty = nextDifficulty(card.difficulty, grade);
    if (grade === AGAIN) {
      next.stability = clamp(round8(card.stability / Math.exp(W[17] * W[18])), S_MIN,
        forgetStability(card.difficulty, card.stability, r));
      next.lapses = card.lapses + 1;
      applyStep(next, AGAIN, REVIEW, RELEARNING, now, retention);
    } else {
      // Hard never comes out longer than Good, nor Good than Easy.
      const interval = (g) =>
        nextInterval(recallStability(card.difficulty, card.stability, r, g), retention);
      const hard = Math.min(interval(HARD), interval(GOOD));
      const good = Math.max(interval(GOOD), hard + 1);
      const easy = Math.max(interval(EASY), good + 1);
      next.stability = recallStability(card.difficulty, card.stability, r, grade);
      next.interval = grade === HARD ? hard : grade === GOOD ? good : easy;
      next.state = REVIEW;
      next.step = 0;
      next.due = now + next.interval * DAY;
    }
  }
  return next;
}
