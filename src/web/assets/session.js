// The sign-in area of the header: a name and password form, or who is signed in and a way out.
// The session itself is an HttpOnly cookie the scripts never see.
const roleNames = { operator: "оператор", viewer: "наблюдатель" };

export async function showSession(area, onChange = () => {}) {
  let session = { signedIn: false, signInOffered: false };
  try {
    const response = await fetch("/api/session", { cache: "no-store", credentials: "same-origin" });
    if (response.ok) session = await response.json();
  } catch (error) {
    // No answer: nothing to offer.
  }
  area.replaceChildren();
  if (session.signedIn) {
    const who = document.createElement("span");
    who.className = "who";
    who.textContent = `${session.name} (${roleNames[session.role] ?? session.role})`;
    const out = document.createElement("button");
    out.type = "button";
    out.textContent = "Выйти";
    out.addEventListener("click", async () => {
      await fetch("/api/logout", { method: "POST", credentials: "same-origin" });
      showSession(area, onChange);
    });
    area.append(who, out);
  } else if (session.signInOffered) {
    const form = document.createElement("form");
    form.className = "signin";
    const name = Object.assign(document.createElement("input"), {
      name: "name", placeholder: "Имя", autocomplete: "username", required: true,
    });
    const password = Object.assign(document.createElement("input"), {
      name: "password", type: "password", placeholder: "Пароль",
      autocomplete: "current-password", required: true,
    });
    const submit = Object.assign(document.createElement("button"), { type: "submit" });
    submit.textContent = "Войти";
    const problem = document.createElement("span");
    problem.className = "problem";
    form.append(name, password, submit, problem);
    form.addEventListener("submit", async (event) => {
      event.preventDefault();
      submit.disabled = true;
      try {
        const response = await fetch("/api/login", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ name: name.value, password: password.value }),
          credentials: "same-origin",
        });
        if (response.ok) {
          showSession(area, onChange);
          return;
        }
        problem.textContent = response.status === 429 ? "Слишком много попыток, подождите."
                                                      : "Неверное имя или пароль.";
      } catch (error) {
        problem.textContent = "Нет связи со стендом.";
      } finally {
        password.value = "";
        submit.disabled = false;
      }
    });
    area.append(form);
  }
  onChange(session);
  return session;
}
