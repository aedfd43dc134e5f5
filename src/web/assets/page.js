import { makeAlarmStrip, makeBannerFace, setAlarmRole, showAlarms } from "/assets/alarms.js";
import { showSession } from "/assets/session.js";
import { makeTrendFace, noteTrendValue } from "/assets/trend.js";
import { spectrumFace } from "/assets/frequencyplot.js";

// One page's operator view: every face at its place, drawn from what /api/pages describes, kept
// current by the WebSocket's value messages. Inputs go to /api/write.
const pageIndex = Number(location.pathname.split("/").pop());
const status = document.getElementById("status");
const message = document.getElementById("message");
const faces = new Map(); // face id -> {kind, element, update(value)}

function say(text) {
  message.textContent = text;
  message.hidden = !text;
}

function formatted(value, precision) {
  if (value === null || value === undefined) return "---";
  if (typeof value === "number" && Number.isInteger(precision)) return value.toFixed(precision);
  return String(value);
}

// A face's input to the stand; `refused` runs when the stand did not take it.
async function write(id, value, element, refused = () => {}) {
  element.classList.add("pending");
  let taken = false;
  try {
    const response = await fetch("/api/write", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ id, value }),
      credentials: "same-origin",
    });
    if (response.status === 401) {
      say("Войдите, чтобы управлять стендом.");
      // Signing in from there clears the message (the area is drawn again then).
      showSession(document.getElementById("session"), (session) => {
        if (session.signedIn) say("");
      });
    }
    else if (response.status === 403) say("Управлять стендом может только оператор.");
    else if (!response.ok) say(`Ввод не принят: ${(await response.text()).trim()}`);
    else {
      say("");
      taken = true;
    }
  } catch (error) {
    say("Нет связи со стендом.");
  } finally {
    element.classList.remove("pending");
    if (!taken) refused();
  }
}

// A trace across the whole canvas, scaled to its own range.
function drawTrace(canvas, values) {
  const width = Math.max(canvas.clientWidth, 1);
  const height = Math.max(canvas.clientHeight, 1);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const g = canvas.getContext("2d");
  g.clearRect(0, 0, width, height);
  const finite = values.filter((v) => typeof v === "number");
  if (finite.length < 2) return;
  let low = Math.min(...finite);
  let high = Math.max(...finite);
  if (high - low < 1e-12) {
    low -= 1;
    high += 1;
  }
  g.strokeStyle = "#7ee07e";
  g.lineWidth = 1;
  g.beginPath();
  values.forEach((v, i) => {
    if (typeof v !== "number") return;
    const x = (i / (values.length - 1)) * (width - 1);
    const y = height - 4 - ((v - low) / (high - low)) * (height - 8);
    if (i === 0) g.moveTo(x, y);
    else g.lineTo(x, y);
  });
  g.stroke();
  canvas.dataset.points = String(values.length);
}

function place(element, rect) {
  element.style.left = `${rect.x}px`;
  element.style.top = `${rect.y}px`;
  element.style.width = `${Math.max(rect.w, 1)}px`;
  element.style.height = `${Math.max(rect.h, 1)}px`;
}

function makeFace(c) {
  const kind = c.face.kind;
  let element;
  let update = () => {};
  switch (kind) {
    case "indicator":
      element = document.createElement("output");
      update = (v) => { element.textContent = formatted(v, c.face.precision); };
      break;
    case "number":
      element = document.createElement("input");
      element.type = "number";
      if (c.face.min !== null) element.min = c.face.min;
      if (c.face.max !== null) element.max = c.face.max;
      element.step = c.face.step || "any";
      // What the stand holds: a refused input goes back to it, so the box never shows a value
      // the stand does not have (and the same value can be entered again).
      let heldNumber = "";
      element.addEventListener("change", () => {
        const v = Number(element.value);
        if (element.value !== "" && Number.isFinite(v))
          write(c.id, v, element, () => { element.value = heldNumber; });
      });
      update = (v) => {
        if (typeof v !== "number") return;
        heldNumber = String(v);
        if (document.activeElement !== element) element.value = heldNumber;
      };
      break;
    case "text":
      element = document.createElement("input");
      element.type = "text";
      element.maxLength = 4096;
      let heldText = "";
      element.addEventListener("change", () =>
        write(c.id, element.value, element, () => { element.value = heldText; }));
      update = (v) => {
        if (v === null || v === undefined) return;
        heldText = String(v);
        if (document.activeElement !== element) element.value = heldText;
      };
      break;
    case "button":
      element = document.createElement("button");
      element.type = "button";
      element.textContent = c.face.text ?? c.caption;
      element.addEventListener("click", () => write(c.id, 1, element));
      break;
    case "group": {
      element = document.createElement("div");
      const label = document.createElement("span");
      label.textContent = c.caption;
      element.append(label);
      element.style.borderColor = c.face.colour;
      break;
    }
    case "spectrum":
      ({ element, update } = spectrumFace(c));
      break;
    case "scope": {
      element = document.createElement("div");
      element.classList.add("plot");
      const canvas = document.createElement("canvas");
      const label = document.createElement("span");
      label.textContent = c.caption;
      element.append(canvas, label);
      update = (v, contact) => {
        if (contact === c.face.plotContact && Array.isArray(v)) drawTrace(canvas, v);
      };
      break;
    }
    case "trend":
      element = makeTrendFace(c);
      break;
    case "banner":
      element = makeBannerFace(c);
      break;
    default: {
      element = document.createElement("div");
      const caption = document.createElement("span");
      caption.textContent = c.caption;
      const progId = document.createElement("small");
      progId.textContent = c.progId;
      element.append(caption, progId);
      break;
    }
  }
  element.classList.add("face", kind);
  element.dataset.id = c.id;
  element.dataset.kind = kind;
  element.title = c.caption;
  element.setAttribute("aria-label", c.caption);
  place(element, c.rect);
  if (!c.visibleAtRunTime) element.hidden = true;
  const faceUpdate = update;
  // Value faces show contact 1; a plot picks its own contact.
  const plots = kind === "scope" || kind === "spectrum";
  const face = {
    kind,
    element,
    update: (v, contact = 1) => {
      if (plots) faceUpdate(v, contact);
      else if (contact === 1 && !Array.isArray(v)) faceUpdate(v);
    },
  };
  // A face that sends keeps its own setting too (a number box its value, a text input its text).
  face.update(c.values["1"] ?? (kind === "number" ? c.face.value : kind === "text" ? c.face.text : null));
  // A plot shows its other contacts' values too (a spectrum's peak).
  if (plots) for (const [contact, v] of Object.entries(c.values)) face.update(v, Number(contact));
  return face;
}

function connect() {
  const scheme = location.protocol === "https:" ? "wss" : "ws";
  const socket = new WebSocket(`${scheme}://${location.host}/ws`);
  socket.addEventListener("open", () => {
    status.textContent = "на связи";
    status.className = "status up";
  });
  socket.addEventListener("message", (event) => {
    const m = JSON.parse(event.data);
    if (m.type === "alarms") showAlarms(m);
    for (const v of m.values || []) {
      const face = faces.get(v.id);
      if (face) face.update(v.v, v.contact);
      noteTrendValue(v);
    }
  });
  socket.addEventListener("close", () => {
    status.textContent = "нет связи";
    status.className = "status down";
    setTimeout(connect, 2000);
  });
}

async function load() {
  const response = await fetch("/api/pages", { cache: "no-store" });
  if (!response.ok) {
    say("Стенд не ответил.");
    return;
  }
  const project = await response.json();
  const page = project.pages[pageIndex];
  if (!page) {
    say("Такой страницы нет.");
    return;
  }
  const title = page.name || `Страница ${page.index + 1}`;
  document.getElementById("title").textContent = `${project.project}: ${title}`;
  document.title = `${title} — ${project.project}`;
  const area = document.getElementById("page");
  area.style.background = page.backColor;
  area.style.width = `${page.width + 20}px`;
  area.style.height = `${page.height + 20}px`;
  for (const c of page.components) {
    const face = makeFace(c);
    faces.set(c.id, face);
    area.append(face.element);
  }
  connect();
}

makeAlarmStrip(document.querySelector("header"), say);
showSession(document.getElementById("session"), (session) => {
  say("");
  setAlarmRole(session.signedIn ? session.role : "");
});
load();
