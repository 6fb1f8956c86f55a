// The page's elements: what the other modules decide, shown. Card texts hold only the markup
// the builder's sanitiser keeps, and are shown as the books show them.
import { DAY, MINUTE } from './fsrs.mjs';

export const $ = (id) => document.getElementById(id);

export function note(element, text) {
  element.textContent = text;
  element.hidden = !text;
}

// The text of card markup as a reader takes it in: ruby readings (rt, and the brackets rp
// puts round them) are left out, the base text counts.
export function plainText(markup) {
  const holder = document.createElement('template');
  holder.innerHTML = markup;
  for (const reading of holder.content.querySelectorAll('rt, rp')) reading.remove();
  return holder.content.textContent;
}

// How long until a card comes back, as its grade button says it.
export function spanText(ms) {
  const minutes = Math.round(ms / MINUTE);
  if (minutes < 60) return minutes + '\u00a0min';
  const hours = Math.round(minutes / 60);
  if (hours < 24) return hours + '\u00a0h';
  const days = Math.round(ms / DAY);
  if (days < 31) return days + '\u00a0d';
  if (days < 365) return Math.round(days / 30.4) + '\u00a0mo';
  return (days / 365).toFixed(1) + '\u00a0y';
}

// The parts of a typed answer's comparison as a line of kept, missing and extra runs.
export function diffLine(parts) {
  const line = document.createElement('p');
  line.className = 'diff';
  for (const part of parts) {
    const span = document.createElement(part.kind === 'same' ? 'span' :
      part.kind === 'missing' ? 'ins' : 'del');
    span.textContent = part.text;
    line.appendChild(span);
  }
  return line;
}

// The drill's jump list, filled once: a deck at the limit has 601 sections, and a review
// need not wait for them.
export function fillSections(select, sections, size) {
  if (select.options.length > 0) return;
  const fragment = document.createDocumentFragment();
  for (let i = 0; i < sections; i++) {
    const option = document.createElement('option');
    option.value = String(i * size);
    option.textContent = 'Section ' + (i + 1);
    fragment.appendChild(option);
  }
  select.appendChild(fragment);
}

const SVG = 'http://www.w3.org/2000/svg';
function svgElement(name, attributes, text) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

// Cards by state: `groups` of [label, number, class], of `count` cards in all.
export function stateChart(groups, count) {
  const stateSvg = svgElement('svg', { viewBox: '0 0 300 80', role: 'img',
    'aria-label': 'Cards by state: ' + groups.map((g) => g[0] + ' ' + g[1]).join(', ') });
  let x = 0;
  for (const [, n, cls] of groups) {
    const width = count ? 300 * n / count : 0;
    if (width > 0) stateSvg.appendChild(svgElement('rect', { x, y: 0, width, height: 24, class: cls }));
    x += width;
  }
  groups.forEach(([label, n, cls], k) => {
    const left = (k % 2) * 150, top = 34 + Math.floor(k / 2) * 22;
    stateSvg.appendChild(svgElement('rect', { x: left, y: top, width: 14, height: 14, class: cls }));
    stateSvg.appendChild(svgElement('text', { x: left + 20, y: top + 12, class: 'legend' },
      label + ' ' + n));
  });
  return stateSvg;
}

// Reviews a day: `days` of [day, reviews], oldest first, the last one today.
export function dayChart(days) {
  const most = Math.max(1, ...days.map((d) => d[1]));
  const total = days.reduce((sum, d) => sum + d[1], 0);
  const last = days.length - 1;
  const daySvg = svgElement('svg', { viewBox: '0 0 300 120', role: 'img',
    'aria-label': total + ' reviews in the last 30 days, ' + days[last][1] + ' today' });
  days.forEach(([, n], k) => {
    const height = 80 * n / most;
    if (n > 0) {
      daySvg.appendChild(svgElement('rect', { x: k * 10 + 1, y: 96 - height, width: 8,
        height, class: 'bar-day' }));
    }
  });
  daySvg.appendChild(svgElement('line', { x1: 0, y1: 96.5, x2: 300, y2: 96.5, class: 'axis' }));
  daySvg.appendChild(svgElement('text', { x: 0, y: 114, class: 'legend' }, days[0][0]));
  daySvg.appendChild(svgElement('text', { x: 300, y: 114, class: 'legend end' }, 'today'));
  daySvg.appendChild(svgElement('text', { x: 0, y: 10, class: 'legend' }, 'most ' + most));
  return daySvg;
}
