import { showSession } from "/assets/session.js";

// The list of the project's pages, each a link to its operator view.
const status = document.getElementById("status");

async function load() {
  try {
    const response = await fetch("/api/pages", { cache: "no-store" });
    if (!response.ok) throw new Error(response.statusText);
    const project = await response.json();
    document.getElementById("project").textContent = project.project || "Stendor";
    document.title = `${project.project} — Stendor`;
    const list = document.getElementById("pages");
    list.replaceChildren(...project.pages.map((page) => {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = `/page/${page.index}`;
      link.textContent = page.name || `Страница ${page.index + 1}`;
      const count = document.createElement("span");
      count.textContent = ` — компонентов: ${page.components.length}`;
      item.append(link, count);
      return item;
    }));
    status.textContent = project.running ? "проект запущен" : "проект остановлен";
    status.className = `status ${project.running ? "up" : "down"}`;
  } catch (error) {
    status.textContent = "нет связи";
    status.className = "status down";
  }
}

showSession(document.getElementById("session"));
load();
