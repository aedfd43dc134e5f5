// A trend face: its pens over the last span, drawn on a canvas. What was recorded comes once from
// /api/trend as pixel columns (minimum, maximum, first, last, joined); the live points are the
// values the WebSocket pushes of each pen's source face and contact.
const MOST_LIVE_POINTS = 20000;
const trends = []; // every trend face of the page
const margin = { left: 48, right: 6, top: 6, bottom: 16 };

function fitCanvas(canvas) {
  const width = Math.max(canvas.clientWidth, 1);
  const height = Math.max(canvas.clientHeight, 1);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  return { width, height };
}

function clock(ms) {
  return new Date(ms).toLocaleTimeString("ru-RU", { hour12: false });
}

function draw(trend) {
  const { canvas, face } = trend;
  const { width, height } = fitCanvas(canvas);
  const g = canvas.getContext("2d");
  g.fillStyle = "#101814";
  g.fillRect(0, 0, width, height);
  const plotW = Math.max(width - margin.left - margin.right, 1);
  const plotH = Math.max(height - margin.top - margin.bottom, 1);
  const to = Date.now();
  const from = to - face.spanMs;
  const xOf = (t) => margin.left + ((t - from) / (to - from)) * plotW;
  // The value range: the face's scale, or what is shown.
  let low = Infinity;
  let high = -Infinity;
  if (face.autoScale) {
    for (const pen of trend.pens) {
      for (const c of pen.columns) {
        if (c.end < from) continue;
        low = Math.min(low, c.min);
        high = Math.max(high, c.max);
      }
      for (const p of pen.live) {
        if (p.t < from) continue;
        low = Math.min(low, p.v);
        high = Math.max(high, p.v);
      }
    }
  } else {
    low = face.min;
    high = face.max;
  }
  if (!Number.isFinite(low) || !Number.isFinite(high)) {
    low = 0;
    high = 1;
  }
  if (!(high > low)) {
    low -= 1;
    high += 1;
  }
  const yOf = (v) => margin.top + plotH - ((v - low) / (high - low)) * plotH;
  // The grid and its labels.
  g.strokeStyle = "#284034";
  g.fillStyle = "#a0c8aa";
  g.font = "10px sans-serif";
  g.lineWidth = 1;
  g.textBaseline = "middle";
  for (let i = 0; i <= 4; i += 1) {
    const v = low + ((high - low) * i) / 4;
    const y = Math.round(yOf(v)) + 0.5;
    g.beginPath();
    g.moveTo(margin.left, y);
    g.lineTo(margin.left + plotW, y);
    g.stroke();
    g.fillText(String(Number(v.toPrecision(4))), 2, y);
  }
  g.textBaseline = "alphabetic";
  g.fillText(clock(from), margin.left, height - 3);
  const right = clock(to);
  g.fillText(right, margin.left + plotW - g.measureText(right).width, height - 3);
  // The pens: a stroke per recorded column, then the live points.
  let drawn = 0;
  g.save();
  g.beginPath();
  g.rect(margin.left, margin.top, plotW, plotH);
  g.clip();
  for (const pen of trend.pens) {
    g.strokeStyle = pen.colour;
    g.beginPath();
    let previous = null;
    for (const c of pen.columns) {
      if (c.end < from) {
        previous = c;
        continue;
      }
      const x = Math.round(xOf(c.start)) + 0.5;
      if (c.joined && previous) {
        g.moveTo(Math.round(xOf(previous.start)) + 0.5, yOf(previous.last));
        g.lineTo(x, yOf(c.first));
      }
      g.moveTo(x, yOf(c.min));
      g.lineTo(x, yOf(c.max) - (c.max === c.min ? 1 : 0));
      previous = c;
      drawn += 1;
    }
    let last = null;
    for (const p of pen.live) {
      if (p.t < from) {
        last = p;
        continue;
      }
      const x = xOf(p.t);
      const y = yOf(p.v);
      if (last && (face.gapMs <= 0 || p.t - last.t <= face.gapMs)) g.lineTo(x, y);
      else g.moveTo(x, y);
      last = p;
      drawn += 1;
    }
    g.stroke();
  }
  g.restore();
  // The legend.
  let x = margin.left + 4;
  for (const pen of trend.pens) {
    g.fillStyle = pen.colour;
    g.fillRect(x, margin.top + 4, 10, 8);
    g.fillStyle = "#d0e0d4";
    g.fillText(pen.caption, x + 14, margin.top + 12);
    x += 24 + g.measureText(pen.caption).width;
  }
  if (trend.problem) {
    g.fillStyle = "#e0a070";
    g.fillText(trend.problem, margin.left + 4, margin.top + plotH - 4);
  }
  canvas.dataset.drawn = String(drawn);
}

async function loadHistory(trend) {
  const width = Math.max(trend.canvas.clientWidth - margin.left - margin.right, 1);
  const to = Date.now();
  const from = to - trend.face.spanMs;
  try {
    const response = await fetch(
      `/api/trend/${trend.id}?from=${from}&to=${to}&width=${Math.min(width, 4096)}`,
      { cache: "no-store" });
    if (!response.ok) return;
    const answer = await response.json();
    if (answer.error) trend.problem = "история недоступна";
    const step = (answer.to - answer.from) / answer.width;
    for (const p of answer.pens) {
      const pen = trend.pens.find((q) => q.pen === p.pen);
      if (!pen) continue;
      pen.columns = [];
      p.columns.forEach((c, i) => {
        if (!c) return;
        const start = answer.from + i * step;
        pen.columns.push({ start, end: start + step, min: c[0], max: c[1], first: c[2],
          last: c[3], joined: c[4] === 1 });
      });
    }
  } catch (error) {
    // No answer: the live points alone.
  }
  draw(trend);
}

export function makeTrendFace(c) {
  const element = document.createElement("div");
  element.classList.add("plot");
  const canvas = document.createElement("canvas");
  element.append(canvas);
  const trend = {
    id: c.id,
    face: c.face,
    canvas,
    problem: "",
    pens: (c.face.pens || []).map((p) => ({ ...p, columns: [], live: [] })),
    dirty: false,
  };
  trends.push(trend);
  // Drawn once placed, then twice a second while the window follows the clock.
  requestAnimationFrame(() => loadHistory(trend));
  setInterval(() => draw(trend), 500);
  return element;
}

// A value the WebSocket pushed: a live point of every pen whose source it is.
export function noteTrendValue(v) {
  if (typeof v.v !== "number") return;
  for (const trend of trends) {
    for (const pen of trend.pens) {
      if (pen.source !== v.id || pen.contact !== v.contact) continue;
      pen.live.push({ t: v.t, v: v.v });
      if (pen.live.length > MOST_LIVE_POINTS) pen.live.splice(0, pen.live.length / 4);
      if (!trend.dirty) {
        trend.dirty = true;
        setTimeout(() => {
          trend.dirty = false;
          draw(trend);
        }, 100);
      }
    }
  }
}
