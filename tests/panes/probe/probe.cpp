// A component module for the pane tests: one component of the base whose own properties cover
// what the properties and watch panes choose by type, name and help string.

#include "probe.h"
#include "automation/moduleexports.h"
#include "component_base/qovbasicole.h"

using namespace automation;

namespace probe {

namespace {

// One state for all probes of this module, created when the first one is constructed.
component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

class Probe : public component_base::CQovBasicOle {
 public:
  // The accessors registered here capture this or a reference to a member, so they are valid only
  // as long as this object and only at its address.
  Probe(const platform::Guid& clsid, const ControlCreateParams& params)
      : CQovBasicOle(clsid, params, moduleState()) {
    // The help string is test data too: the part before the colon is the description, and the
    // parts ended by semicolons are the options, here two.
    text(kSeparator, "Separator", m_separator, "Разделитель целой и дробной части:Запятая;Точка;");
    text(kNote, "Note", m_note, "Примечание: без списка");
    text(kTemplate, "FileTemplateName", m_template, "Шаблон");
    text(kData, "DataFiLe", m_data, "Данные");
    text(kScript, "ScriptText", m_script, "Скрипт");
    text(kOutputPort, "OutputPort", m_port, "Порт");
    text(kPageToGo, "PageNameToGo", m_page, "Страница");
    addProperty(
        kTotal, QStringLiteral("Total"), VT_I8, [this] { return Variant::i8(m_total); },
        [this](const Variant& v) { return m_total = v.toInt64(), S_OK; }, QStringLiteral("Всего"));
    addProperty(
        kLevel, QStringLiteral("Level"), VT_UI2,
        [this] { return Variant::ui2(static_cast<std::uint16_t>(m_level)); },
        [this](const Variant& v) { return m_level = v.toInt(), S_OK; }, QStringLiteral("Уровень"));
    addProperty(
        kFill, QStringLiteral("FillColor"), VT_I4, [this] { return Variant::i4(m_fill); },
        [this](const Variant& v) { return m_fill = v.toInt(), S_OK; }, QStringLiteral("Заливка"));
    addProperty(
        kStrict, QStringLiteral("Strict"), VT_I4, [this] { return Variant::i4(m_strict); },
        [this](const Variant& v) {
          // Refuses before storing, so a failed write leaves the old value: -5 gives the error, 0
          // is accepted. The lambda has no declared return type, so both returns must have the
          // same type.
          if (v.toInt() < 0) return DISP_E_EXCEPTION;
          return m_strict = v.toInt(), S_OK;
        },
        QStringLiteral("Только положительные"));
    // Registered without a help string. Its id, 224, is one the properties pane does not list.
    addProperty(
        kCaptionVisible, QStringLiteral("CaptionVisible"), VT_BOOL,
        [this] { return Variant::boolean(m_captionVisible); },
        [this](const Variant& v) { return m_captionVisible = v.toBool(), S_OK; });
  }

  int onCreate() override {
    // On failure the creation ends here with -1, before any contact is added.
    if (CreateComponent(QStringLiteral("Зонд")) != 0) return -1;
    // The four contacts have ids 1 to 4 and fractions evenly spaced from 0.2 to 0.8. Apart from
    // the names, they differ only in the two numbers before the flags.
    AddContact(1, QStringLiteral("X"), QStringLiteral("x"), 1, 0.2f, 2, 1, 1, false, false);
    AddContact(2, QStringLiteral("Arr"), QStringLiteral("arr"), 1, 0.4f, 2, 17, 1, false, false);
    AddContact(3, QStringLiteral("Cmd"), QStringLiteral("cmd"), 1, 0.6f, 2, 19, 0, false, false);
    AddContact(4, QStringLiteral("N"), QStringLiteral("n"), 1, 0.8f, 2, 3, 0, false, false);
    SetContactSides(false, true, false, false);
    SetDefaultSizes(62, 52, 80, 30, true);
    SetDefaultCaption(QStringLiteral("Зонд"));
    return 0;
  }

 private:
  // Adds a text property bound directly to a member. The field is captured by reference, so it
  // must belong to this object, not to the caller's stack. The texts are UTF-8 because the help
  // strings are Russian.
  void text(int dispid, const char* name, QString& field, const char* help) {
    addProperty(
        dispid, QString::fromUtf8(name), VT_BSTR, [&field] { return Variant::text(field); },
        [&field](const Variant& v) { return field = v.toText(), S_OK; }, QString::fromUtf8(help));
  }
  QString m_separator, m_note, m_template, m_data, m_script, m_port, m_page;
  std::int64_t m_total = 0;
  std::int32_t m_level = 0, m_fill = 0, m_strict = 0;
  bool m_captionVisible = true;
};

// Returns the module's class table and writes its length to count. The table is static, so the
// pointer stays valid after the call.
const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // Declared before the table, which stores its address. The identifier is the same constant as in
  // the table entry, so the two cannot drift apart.
  static ControlFactory<Probe> factory(*platform::Guid::parse(QString::fromLatin1(kProbeClsid)));
  static const ModuleClassEntry entries[] = {{{kProbeClsid, kProbeProgId, "Зонд"}, &factory}};
  *count = std::size(entries);
  return entries;
}

}  // namespace

}  // namespace probe

using probe::moduleClasses;
// Stands outside the namespace; the using declaration above makes moduleClasses visible here by
// its plain name.
STENDOR_DEFINE_MODULE_EXPORTS("QOV.Probe.1", "Зонд", 1, 0)
