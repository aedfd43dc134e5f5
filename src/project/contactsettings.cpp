/*
 * Keeps the contact settings of one record as a list sorted by contact number, and converts that
 * list to and from child elements of the component. Lookups are binary searches, so they depend on
 * the order that storing maintains. Reading passes the numbers and flags through strict text
 * readers and stores each accepted element by the same route as any other change, so the order of
 * elements in the file does not matter and an element holding only defaults leaves no entry.
 */
#include "project/contactsettings.h"

#include <algorithm>
#include <cmath>

#include "project/valueencoding.h"
#include "project/xmlattributes.h"
#include "project/xmlelement.h"

namespace project {

namespace enc = encoding;

const ContactSetting* ContactSettings::find(int contact) const {
  // The search stops at the first entry not below the number, which may belong to another contact:
  // with entries 2 and 5, asking for 3 lands on 5 and the second test turns that into null. The
  // returned pointer goes into the vector, so a later set() can invalidate it.
  const auto it =
      std::lower_bound(m_entries.begin(), m_entries.end(), contact,
                       [](const ContactSetting& s, int number) { return s.contact < number; });
  return it != m_entries.end() && it->contact == contact ? &*it : nullptr;
}

ContactSetting ContactSettings::of(int contact) const {
  if (const ContactSetting* s = find(contact)) return *s;
  ContactSetting fresh;
  fresh.contact = contact;
  return fresh;
}

void ContactSettings::set(const ContactSetting& setting) {
  // The position found serves both cases: it is the entry to replace or erase, or the place where
  // an insertion keeps the order. With entries 2 and 5, contact 4 goes in before 5.
  const auto it =
      std::lower_bound(m_entries.begin(), m_entries.end(), setting.contact,
                       [](const ContactSetting& s, int number) { return s.contact < number; });
  const bool present = it != m_entries.end() && it->contact == setting.contact;
  // Removing defaults keeps one form for each state, so the member-wise comparison of two lists
  // does not differ over an entry that says nothing.
  if (setting.isDefault()) {
    if (present) m_entries.erase(it);
  } else if (present) {
    *it = setting;
  } else {
    m_entries.insert(it, setting);
  }
}

bool ContactSettings::anyActive() const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [](const ContactSetting& s) { return s.isActive(); });
}

void writeContactSettings(XmlElement& component, const ContactSettings& settings) {
  for (const ContactSetting& s : settings.entries()) {
    XmlElement& e = component.appendChild(QString::fromLatin1(kContactSettingsElement));
    const ContactAlarmLimits& a = s.alarm;
    e.setAttribute(QStringLiteral("Contact"), enc::writeInt(s.contact));
    e.setAttribute(QStringLiteral("Record"), enc::writeBool(s.record));
    e.setAttribute(QStringLiteral("Alarms"), enc::writeBool(a.enabled));
    // An unset level must stay distinct from a level of 0, so it is left out rather than written
    // as a number.
    auto level = [&e](const char* name, const std::optional<double>& v) {
      if (v) e.setAttribute(QString::fromLatin1(name), enc::writeDouble(*v));
    };
    level("HighHigh", a.highHigh);
    level("High", a.high);
    level("Low", a.low);
    level("LowLow", a.lowLow);
    e.setAttribute(QStringLiteral("Deadband"), enc::writeDouble(a.deadband));
    e.setAttribute(QStringLiteral("OnDelayMs"), QString::number(a.onDelayMs));
    e.setAttribute(QStringLiteral("Priority"), enc::writeInt(a.priority));
    e.setAttribute(QStringLiteral("Message"), a.message.isNull() ? QStringLiteral("") : a.message);
    e.setAttribute(QStringLiteral("SuppressedByDesign"), enc::writeBool(a.suppressedByDesign));
  }
}

namespace {

// Strict readers: the whole text must be the value, or it is refused.
std::optional<double> readNumber(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int64_t> readWhole(const QString& text, std::int64_t lowest,
                                      std::int64_t highest) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  // Text such as "1.5" or a number too large for 64 bits already fails in the conversion; the
  // range test then covers what did convert.
  if (!ok || v < lowest || v > highest) return std::nullopt;
  return v;
}

// Only these two exact spellings count: "true", "1" or a padded "True " is refused, as the text is
// not trimmed here.
std::optional<bool> readFlag(const QString& text) {
  if (text == u"True") return true;
  if (text == u"False") return false;
  return std::nullopt;
}

}  // namespace

ContactSettings readContactSettings(const pugi::xml_node& component,
                                    const std::function<void(const QString& why)>& refused) {
  ContactSettings settings;
  // A hostile file could hold a million bad elements: the journal hears of the first few.
  constexpr int kTold = 10;
  // Counts refusals beyond the limit too, for the closing line: 13 of them give ten separate
  // reports and then one naming the remaining 3.
  int refusals = 0;
  auto tell = [&](const QString& why) {
    if (refused && ++refusals <= kTold) refused(why);
  };
  for (const pugi::xml_node e : component.children(kContactSettingsElement)) {
    auto refuse = [&](const char* name, const QString& text) {
      tell(QStringLiteral("настройка контакта %1: значение «%2» атрибута %3 не читается")
               .arg(attributeText(e, "Contact"), text, QString::fromLatin1(name)));
    };
    const QString contactText = attributeText(e, "Contact");
    const auto contact = readWhole(contactText, 1, 100);
    if (!contact) {
      refuse("Contact", contactText);
      continue;
    }
    // The first element stored for a contact stands; a repeat does not overwrite it.
    if (settings.find(static_cast<int>(*contact))) {
      tell(QStringLiteral("настройка контакта %1 повторена, повтор не применён").arg(*contact));
      continue;
    }
    ContactSetting s;
    s.contact = static_cast<int>(*contact);
    ContactAlarmLimits& a = s.alarm;
    // Each present attribute that reads sets its field; one that does not keeps the default.
    auto with = [&](const char* name, auto&& read, auto&& store) {
      if (!hasAttribute(e, name)) return;
      const QString text = attributeText(e, name);
      // This tests whether a value was read, not the value itself: "False" gives an optional
      // holding false, which is stored and not refused.
      if (const auto v = read(text))
        store(*v);
      else
        refuse(name, text);
    };
    auto flag = [&](const char* name, bool& field) {
      with(name, readFlag, [&field](bool v) { field = v; });
    };
    auto level = [&](const char* name, std::optional<double>& field) {
      with(name, readNumber, [&field](double v) { field = v; });
    };
    flag("Record", s.record);
    flag("Alarms", a.enabled);
    level("HighHigh", a.highHigh);
    level("High", a.high);
    level("Low", a.low);
    level("LowLow", a.lowLow);
    // A negative number reads well but is turned into "no value" here, so "-0.1" is reported and
    // the deadband stays 0.
    with(
        "Deadband",
        [](const QString& t) {
          const auto v = readNumber(t);
          return v && *v >= 0 ? v : std::nullopt;
        },
        [&a](double v) { a.deadband = v; });
    // The upper bound is 24 hours, 86400000 ms; a longer delay is refused, not clamped.
    with(
        "OnDelayMs", [](const QString& t) { return readWhole(t, 0, kMaxOnDelayMs); },
        [&a](std::int64_t v) { a.onDelayMs = v; });
    // The range check comes before the store, so narrowing to int cannot lose anything.
    with(
        "Priority", [](const QString& t) { return readWhole(t, 1, 4); },
        [&a](std::int64_t v) { a.priority = static_cast<int>(v); });
    if (hasAttribute(e, "Message")) a.message = attributeText(e, "Message");
    flag("SuppressedByDesign", a.suppressedByDesign);
    settings.set(s);
  }
  if (refused && refusals > kTold)
    refused(
        QStringLiteral("настройка контактов: ещё %1 значений не читаются").arg(refusals - kTold));
  return settings;
}

}  // namespace project
