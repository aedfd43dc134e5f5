// The alarms of the running project on every page: a strip under the header with their count,
// opened into the list in the alarm pane's order (coloured by state, an acknowledge button per
// row and one for all, for operators), and the alarm banner faces' latest lines. Both follow the
// WebSocket's "alarms" messages; acknowledging goes to /api/alarms/ack.
let role = "";
let latest = { count: 0, unacknowledged: 0, alarms: [], banner: [] };
const banners = new Set(); // {element, draw}
let strip = null;

function timeText(ms) {
  if (ms === null || ms === undefined) return "";
  return new Date(ms).toLocaleTimeString("ru-RU", { hour12: false });
}

function unacknowledged(a) {
  return a.state === "active-unacknowledged" || a.state === "cleared-unacknowledged";
}

async function acknowledge(body, say) {
  try {
    const response = await fetch("/api/alarms/ack", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
      credentials: "same-origin",
    });
    if (response.status === 401) say("Войдите, чтобы квитировать тревоги.");
    else if (response.status === 403) say("Квитировать тревоги может только оператор.");
    else if (!response.ok) say(`Квитирование не принято: ${(await response.text()).trim()}`);
    else say("");
  } catch (error) {
    say("Нет связи со стендом.");
  }
}

function button(text, onClick) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = text;
  b.addEventListener("click", onClick);
  return b;
}

function drawStrip() {
  if (!strip) return;
  const { summary, list, all, say } = strip;
  const n = latest.count;
  summary.textContent = n === 0 ? "Тревог нет"
    : `Тревоги: ${n}${latest.unacknowledged ? `, не квитировано: ${latest.unacknowledged}` : ""}`;
  strip.element.classList.toggle("alerting", latest.unacknowledged > 0);
  all.hidden = role !== "operator" || latest.unacknowledged === 0;
  const rows = latest.alarms.map((a) => {
    const row = document.createElement("tr");
    row.className = `alarm ${a.state} priority-${a.priority}`;
    row.dataset.alarm = a.alarm;
    const cells = [timeText(a.raised), a.caption, a.message, String(a.priority), a.stateText,
      a.value === null ? "" : String(Number(a.value.toPrecision(7))), a.acknowledgedBy];
    for (const text of cells) {
      const cell = document.createElement("td");
      cell.textContent = text;
      row.append(cell);
    }
    const action = document.createElement("td");
    if (role === "operator" && unacknowledged(a))
      action.append(button("Квитировать", () => acknowledge({ alarm: a.alarm }, say)));
    row.append(action);
    return row;
  });
  list.tBodies[0].replaceChildren(...rows);
}

// The strip, put after `before`; `say` shows a message to the person.
export function makeAlarmStrip(before, say) {
  const element = document.createElement("details");
  element.className = "alarms";
  element.id = "alarms";
  const head = document.createElement("summary");
  const summary = document.createElement("span");
  summary.className = "count";
  const all = button("Квитировать все", (event) => {
    event.preventDefault();
    acknowledge({ all: true }, say);
  });
  all.className = "all";
  head.append(summary, all);
  const list = document.createElement("table");
  const header = document.createElement("tr");
  for (const title of ["Время", "Источник", "Сообщение", "Приоритет", "Состояние", "Значение",
    "Квитировал", ""]) {
    const th = document.createElement("th");
    th.textContent = title;
    header.append(th);
  }
  list.createTHead().append(header);
  list.createTBody();
  element.append(head, list);
  before.after(element);
  strip = { element, summary, list, all, say };
  drawStrip();
}

export function setAlarmRole(newRole) {
  role = newRole || "";
  drawStrip();
}

// A banner face: the newest annunciated alarms, as many lines as fit.
export function makeBannerFace(c) {
  const element = document.createElement("div");
  const draw = () => {
    const fit = Math.max(1, Math.floor(c.rect.h / 18));
    const lines = latest.banner.slice(0, fit).map((line) => {
      const div = document.createElement("div");
      div.className = `line ${line.state} priority-${line.priority}`;
      div.textContent = `${timeText(line.time)}  ${line.caption}: ${line.message}`;
      return div;
    });
    if (lines.length === 0) {
      const none = document.createElement("div");
      none.className = "none";
      none.textContent = "Нет активных тревог";
      lines.push(none);
    }
    element.replaceChildren(...lines);
    element.dataset.lines = String(latest.banner.length);
  };
  banners.add({ element, draw });
  draw();
  return element;
}

// A message of the WebSocket: {"type":"alarms", …} as /api/alarms answers.
export function showAlarms(message) {
  latest = message;
  drawStrip();
  for (const b of banners) b.draw();
}
