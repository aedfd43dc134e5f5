// A spectrum face: what its output 2 sends (at most 512 points, each stretch's smallest and
// largest bin) drawn over a grid as the desktop face draws it: in decibels the 100 dB under the
// strongest bin and 10 above it, linear from 0 to 1.1 times the strongest; the peak its outputs
// 3 and 4 send top right, the highest frequency bottom right.
const GRID = "#101814";
const LINES = "rgba(50, 80, 60, 1)";
const FRAME = "#5a8264";
const TRACE = "#00dcff";
const TEXT = "#a0c8aa";

function number(v, digits) {
  return typeof v === "number" && Number.isFinite(v) ? v.toFixed(digits) : null;
}

function drawGrid(g, width, height) {
  g.fillStyle = GRID;
  g.fillRect(0, 0, width, height);
  g.strokeStyle = LINES;
  g.lineWidth = 1;
  g.setLineDash([1, 2]);
  g.beginPath();
  for (let i = 1; i < 10; ++i) {
    const x = Math.round((width * i) / 10) + 0.5;
    g.moveTo(x, 0);
    g.lineTo(x, height);
  }
  for (let i = 1; i < 8; ++i) {
    const y = Math.round((height * i) / 8) + 0.5;
    g.moveTo(0, y);
    g.lineTo(width, y);
  }
  g.stroke();
  g.setLineDash([]);
  g.strokeStyle = FRAME;
  g.strokeRect(0.5, 0.5, width - 1, height - 1);
}

// The range the desktop face scales the bins to.
export function spectrumScale(bins, decibels) {
  let top = -Infinity;
  for (const v of bins) if (typeof v === "number" && v > top) top = v;
  if (!Number.isFinite(top)) return null;
  if (decibels) return { low: top - 100, high: top + 10 };
  return { low: 0, high: top > 0 ? top * 1.1 : 1 };
}

export function spectrumFace(c) {
  const element = document.createElement("div");
  element.classList.add("plot");
  const canvas = document.createElement("canvas");
  const caption = document.createElement("span");
  caption.textContent = c.caption;
  const peak = document.createElement("span");
  peak.className = "peak";
  const axis = document.createElement("span");
  axis.className = "axis";
  const rate = c.face.sampleRate;
  if (typeof rate === "number" && rate > 0) axis.textContent = `${(rate / 2).toFixed(0)} Гц`;
  element.append(canvas, caption, peak, axis);
  const decibels = c.face.decibels === true;
  let bins = null;
  let frequency = null;
  let level = null;

  function draw() {
    const width = Math.max(canvas.clientWidth, 1);
    const height = Math.max(canvas.clientHeight, 1);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const g = canvas.getContext("2d");
    drawGrid(g, width, height);
    const scale = bins && bins.length > 1 ? spectrumScale(bins, decibels) : null;
    if (!scale) return;
    const inner = height - 2;
    g.save();
    g.beginPath();
    g.rect(1, 1, width - 2, inner);
    g.clip();
    g.strokeStyle = TRACE;
    g.lineWidth = 1;
    g.beginPath();
    let started = false;
    bins.forEach((v, i) => {
      if (typeof v !== "number") {
        started = false;
        return;
      }
      const x = 1 + (i / (bins.length - 1)) * (width - 3);
      const clamped = Math.min(Math.max(v, scale.low), scale.high);
      const y = 1 + inner - ((clamped - scale.low) / (scale.high - scale.low)) * inner;
      if (started) g.lineTo(x, y);
      else g.moveTo(x, y);
      started = true;
    });
    g.stroke();
    g.restore();
    canvas.dataset.points = String(bins.length);
  }

  function showPeak() {
    const hz = number(frequency, 1);
    const amount = number(level, 2);
    peak.textContent = hz !== null && amount !== null ? `${hz} Гц  ${amount}${decibels ? " дБ" : ""}` : "";
  }

  // A canvas has its size once it is on the page.
  requestAnimationFrame(draw);
  return {
    element,
    update: (v, contact) => {
      if (contact === c.face.plotContact && Array.isArray(v)) {
        bins = v;
        draw();
      } else if (contact === 3) {
        frequency = v;
        showPeak();
      } else if (contact === 4) {
        level = v;
        showPeak();
      }
    },
  };
}
