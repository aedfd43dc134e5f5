/*
 * Ties report generation to a component's properties, methods and contacts. Values arriving at
 * contact 1 collect in m_values, a name at contact 2 can set the report path, and a pulse at
 * contact 3 hands settings, state and values to generateReport. The constructor registers the
 * members over the control's fields, and DoPropExchange loads and saves those fields. onCreate
 * makes the window, the script holder, the contacts and m_ui, so it has to succeed before a report
 * is generated, shown or pasted into.
 */
#include "report/widgets/reportcontrol.h"

#include "automation/lentarrays.h"

#include <QDir>
#include <algorithm>

#include "platform/messagebox.h"
#include "platform/runmode.h"
#include "report/core/reportpaths.h"
#include "report/widgets/reportdialogs.h"

namespace report {

using namespace automation;
using component_base::PropertyExchange;

namespace {

// Text from a partner of this class is read as a whole table instead of being recorded as one
// value; see recordFromSender.
constexpr const char* kSpecialSenderClass = "{0D54C0F7-9BF5-470B-A193-85DDCD5547FE}";
// Lies above each threshold DoPropExchange tests (0xFFFF, 0x10000 and 0x2FFFF), so data of this
// version has all the fields. A further stored field needs a higher version here and a test of its
// own there.
constexpr std::uint32_t kExchangeVersion = 0x30000;

// The members' dispatch names: what a caller by name finds besides the type library's names.
struct DispatchName {
  DISPID dispid;
  const char* name;
};
constexpr DispatchName kDispatchNames[] = {
    {1, "Вставка информации из буфера обмена"},
    {2, "Показ отчета"},
    {3, "Имя шаблона файла отчета"},
    {4, "Показ отчета по окончании формировки"},
    {5, "Замена оставшихся после формировки отчета переменных"},
    {6, "Очистка базы данных значений"},
    {7, "Точность записи значений в отчет"},
    {8, "Автоматическое присвоение имени отчету"},
    {9, "Директория, куда записываются автоматически сформированные отчеты"},
    {10, "Тип отчета"},
    {11, "Переменная буфера обмена"},
    {12, "Очистка базы данных"},
    {13, "Разделитель целой и дробной части"},
};

// Indexed by report type, 0 to 3. The help string of ReportType lists the same texts as its
// choices and reportTypeOf compares them exactly, so a change here has to be made there too.
const QString kReportTypeTexts[] = {
    QStringLiteral("Блокнот (.txt)"), QStringLiteral("Microsoft Word (.doc)"),
    QStringLiteral("Microsoft Excel (.xls)"), QStringLiteral("Файл результатов (.dtu)")};

// A type outside 0 to 2, say -1 or 7 from stored data, gives the result file's text, so the index
// stays within the array.
QString reportTypeText(std::int32_t type) {
  return kReportTypeTexts[type >= 0 && type < 3 ? type : 3];
}

// The comparison is case-sensitive, and a text that matches none of the first three, the empty one
// included, counts as a result file.
std::int32_t reportTypeOf(const QString& text) {
  for (std::int32_t i = 0; i < 3; ++i)
    if (text == kReportTypeTexts[i]) return i;
  return kResultReport;
}

}  // namespace

void HolderScripts::run(const QString& code, const QString& function) {
  // The running script keeps its code: a run asked for meanwhile does nothing.
  if (m_holder.busy()) return;
  // The code goes in before the call, so that the function is run from this script and not from
  // one left by an earlier run.
  m_holder.setCode(code);
  m_holder.runFunction(function, QString());
}

// One state for the whole module, made at the first call and shared by its report controls.
component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

CQovReportCtrl::CQovReportCtrl(const platform::Guid& clsid, const ControlCreateParams& params)
    : CQovBasicOle(clsid, params, moduleState()) {
  addMembers();
}

CQovReportCtrl::~CQovReportCtrl() = default;

// The ids registered here are the ones kDispatchNames refers to, so a new member needs a row there
// as well to be found by its Russian name. The handlers capture this control and refer to its
// fields directly, without copies, so a value set through the interface is what the next
// generation uses.
void CQovReportCtrl::addMembers() {
  // Booleans written through the interface keep the caller's 16-bit truth (-1); every test of
  // them is a test for non-zero.
  auto boolean = [this](DISPID id, const char* name, std::int32_t& field, const char* help) {
    addProperty(
        id, QString::fromUtf8(name), VT_BOOL, [&field] { return Variant::boolean(field != 0); },
        [this, &field](const Variant& v) {
          field = v.toBool() ? -1 : 0;
          setModified();
          return S_OK;
        },
        QString::fromUtf8(help));
  };
  addMethod(
      1, QStringLiteral("PasteFromBuffer"), {VT_BSTR}, VT_EMPTY,
      [this](std::span<Variant> args, Variant&) {
        pasteFromBuffer(args[0].toText(), settings(), m_state, *m_ui, &m_scripts, journal());
        return S_OK;
      },
      QStringLiteral("Добавить в отчет информацию из буфера обмена"));
  addMethod(
      2, QStringLiteral("ShowReport"), {}, VT_EMPTY,
      [this](std::span<Variant>, Variant&) {
        showReport(settings(), m_state, *m_ui, &m_scripts, journal());
        return S_OK;
      },
      QStringLiteral("Показать отчет"));
  m_fields.serveText(3, QStringLiteral("FileTemplateName"),
                     QStringLiteral("Имя файла-шаблона для отчета"), m_templateName);
  boolean(4, "Show", m_show, "Показать отчет по окончанию его формировки");
  boolean(5, "Replace", m_replace, "Заменить неиспользованные идентификаторы в отчете");
  boolean(6, "Reset", m_reset, "Обнуление базы зафиксированных значений");
  m_fields.serveInteger(7, QStringLiteral("Precision"),
                        QStringLiteral("Количество знаков после запятой для записи в отчет "
                                       "значений с плавающей запятой"),
                        m_precision, 0, 6);
  boolean(8, "AutoName", m_autoName, "Автоматическое присваивание имени отчета");
  m_fields.serveText(
      9, QStringLiteral("FolderName"),
      QStringLiteral("Имя директории, куда будут помещаться автоматически сформированные отчеты"),
      m_folder);
  addProperty(
      10, QStringLiteral("ReportType"), VT_BSTR,
      [this] { return Variant::text(reportTypeText(m_reportType)); },
      [this](const Variant& v) {
        // Callers see the type as text while the field holds its number: "Microsoft Excel (.xls)"
        // is kept as 2.
        m_reportType = reportTypeOf(v.toText());
        setModified();
        return S_OK;
      },
      QStringLiteral("Тип отчета:Блокнот (.txt);Microsoft Word (.doc);Microsoft Excel "
                     "(.xls);Файл результатов (.dtu);"));
  m_fields.serveText(
      11, QStringLiteral("BufferVar"),
      QStringLiteral("Метка вставки информации из буфера обмена в отчет при формировке отчета"),
      m_clipboardVariable);
  addMethod(
      12, QStringLiteral("ClearReport"), {}, VT_EMPTY,
      [this](std::span<Variant>, Variant&) {
        m_values.clear();
        return S_OK;
      },
      QStringLiteral("Очистить базу данных"));
  addProperty(
      13, QStringLiteral("Delimeter"), VT_BSTR,
      [this] {
        return Variant::text(m_separator == u',' ? QStringLiteral("Запятая")
                                                 : QStringLiteral("Точка"));
      },
      [this](const Variant& v) {
        // Any text but "Запятая" selects the point, whereas DoPropExchange turns an unknown stored
        // text into the comma.
        m_separator = v.toText() == QStringLiteral("Запятая") ? u',' : u'.';
        setModified();
        return S_OK;
      },
      QStringLiteral("Разделитель целой и дробной части:Запятая;Точка;"));
  addMethod(-552, QStringLiteral("AboutBox"), {}, VT_EMPTY, [](std::span<Variant>, Variant&) {
    platform::messageBox(QStringLiteral("QovReport Control, Version 1.0"),
                         QStringLiteral("About QovReport Control"), platform::MB_OK);
    return S_OK;
  });
  listUnservedProperty(224, QStringLiteral("CaptionVisible"), VT_BOOL,
                       QStringLiteral("Видимость надписи над компонентом"));
}

// The table is searched first and without regard to case, so "показ отчета" gives 2. A name it
// lacks, such as "ShowReport", goes on to the base class.
HRESULT CQovReportCtrl::getIdOfName(const QString& name, DISPID* dispid) {
  for (const DispatchName& d : kDispatchNames) {
    if (name.compare(QString::fromUtf8(d.name), Qt::CaseInsensitive) == 0) {
      *dispid = d.dispid;
      return S_OK;
    }
  }
  return CQovBasicOle::getIdOfName(name, dispid);
}

const TypeInfo* CQovReportCtrl::typeInfo() {
  // Built once, from the first control that asks, and then shared by the others, which holds as
  // long as every control registers the same members. The help strings are changed in a copy, so
  // the base class's own description stays as it was, and ids not listed keep the help they had.
  static const TypeInfo described = [this] {
    TypeInfo info = *CQovBasicOle::typeInfo();
    const std::pair<DISPID, const char*> helps[] = {
        {210, "Название компонента"},
        {230, "Видимость компонента при запущенном проекте"},
        {231, "Строка идентификатор"},
        {236, "Ширина компонента"},
        {237, "Высота компонента"},
        {238, "Координата Х левого верхнего угла"},
        {239, "Координата У левого верхнего угла"}};
    for (VarDesc& v : info.vars)
      for (const auto& [dispid, help] : helps)
        if (v.dispid == dispid) v.helpString = QString::fromUtf8(help);
    return info;
  }();
  return &described;
}

// Returns 0 on success and -1 when the component or its script holder cannot be created. The
// component comes first because the holder is created on its window.
int CQovReportCtrl::onCreate() {
  m_scriptSupport = 1;
  if (CreateComponent(QStringLiteral("Отчет")) != 0) return -1;
  // Word reports and the Office paste and show commands run scripts.
  if (!m_holder.create(window())) return -1;
  SetDefaultCaption(QStringLiteral("Отчет"));
  SetContactSides(true, true, false, true);
  SetDefaultSizes(180, 100, 0, 0, true);
  declareContacts();
  m_specialSenderClass = *platform::Guid::parse(QString::fromLatin1(kSpecialSenderClass));
  // Nobody can answer a dialog in a headless run, so a recording interface stands in for the
  // desktop dialogs there.
  m_ui = platform::isHeadless() ? std::make_unique<RecordingReportUi>() : makeDialogReportUi();
  m_values.clear();
  // Comes after the set-up calls, so that none of them leaves a new control marked as changed.
  setModified(false);
  return 0;
}

// The first argument is the contact's number: RefreshData switches on 1 to 5, and generate sends
// its finishing pulse through 6. Renumbering a contact here means changing those places too.
void CQovReportCtrl::declareContacts() {
  AddContact(1, QStringLiteral("Значение"), QStringLiteral("Запись значения"), 0, 1.f / 6, 1, 12, 0,
             true, false);
  AddContact(2, QStringLiteral("Имя"), QStringLiteral("Имя отчета"), 0, 0.5f, 1, 14, 0, false,
             false);
  AddContact(3, QStringLiteral("Импульс"), QStringLiteral("Сформировать отчет"), 0, 2.f / 3, 1, 4,
             0, false, false);
  AddContact(4, QStringLiteral("Показ"), QStringLiteral("Показать последний отчет"), 0, 5.f / 6, 1,
             4, 0, false, false);
  AddContact(5, QStringLiteral("Показ"), QStringLiteral("Показать текущие значения"), 0, 1.f / 3, 1,
             4, 0, true, false);
  AddContact(6, QStringLiteral("Импульс"), QStringLiteral("Импульс после формировки отчета"), 1,
             0.5f, 2, 3, 0, true, false);
  // The property manager's contact is numbered after the ones before it.
  AddContact(static_cast<std::int32_t>(contacts().size()) + 1, QString(),
             QStringLiteral("Контакт связи с менеджером свойств"), 0.5f, 1, 6, 20, 3, false, false);
}

// The same calls serve loading and saving; isLoading is asked where a field missing from older
// data must get its default. For example, data of version 0x10000 has the main fields only, and
// 0x20000 adds the clipboard variable but no separator, so the separator loads as a comma.
void CQovReportCtrl::DoPropExchange(PropertyExchange& px) {
  ExchangeCommonProperties(px, kExchangeVersion);
  const std::uint32_t version = m_loadedVersion;
  // There is no else branch: with a version of 0xFFFF or below, these fields keep the values they
  // already have.
  if (version > 0xFFFF) {
    px.exchange(QStringLiteral("Имя шаблона"), m_templateName, QString());
    px.exchange(QStringLiteral("Показать отчет"), m_show, 0);
    px.exchange(QStringLiteral("Заменить переменные"), m_replace, 0);
    px.exchange(QStringLiteral("Сбросить записанные значения"), m_reset, 0);
    px.exchange(QStringLiteral("Точность"), m_precision, 0);
    px.exchange(QStringLiteral("Автоматическое присваивание имени отчету"), m_autoName, 0);
    px.exchange(QStringLiteral("Имя директории для автоматического присваивания имени отчету"),
                m_folder, std::nullopt);
    px.exchange(QStringLiteral("Вид отчета"), m_reportType, 0);
  }
  // Older stored data has neither the clipboard variable nor the separator: the defaults apply.
  if (version > 0x10000)
    px.exchange(QStringLiteral("Имя переменной для вставки из буфера обмена в момент формировки "
                               "отчета"),
                m_clipboardVariable, QString());
  else if (px.isLoading())
    m_clipboardVariable.clear();
  QString separator = m_separator;
  if (version > 0x2FFFF)
    px.exchange(QStringLiteral("Разделитель целой и дробной части"), separator,
                QStringLiteral(","));
  else if (px.isLoading())
    separator = QStringLiteral(",");
  // The separator is exchanged as text but kept as one character. Whatever is not exactly "."
  // becomes a comma, so the field holds one of these two.
  m_separator = separator == QLatin1String(".") ? u'.' : u',';
  m_exchangeCommon = 0;
  setModified();
}

void CQovReportCtrl::OnRunStateMessage(platform::WPARAM running) {
  CQovBasicOle::OnRunStateMessage(running);
  // Done at every run state message, whatever `running` says, so a run never starts with the
  // values of the one before.
  m_values.clear();
}

// Finds the link whose partner window is the sender, since the partner's class decides how the
// text is read. The first link that yields a control ends the search, so a partner linked twice is
// recorded once. A sender without such a link leaves the values unchanged.
void CQovReportCtrl::recordFromSender(std::int32_t sender, const QString& text, std::int32_t value,
                                      std::int32_t type) {
  for (const component_base::PartnerLink& link : partnerLinks()) {
    if (link.partnerWindow != static_cast<platform::HWND>(sender)) continue;
    // The class is what the partner's persistence answers; a partner that has none is skipped.
    const auto* control = dynamic_cast<const IControl*>(link.partnerDispatch);
    if (!control) continue;
    if (control->classId() == m_specialSenderClass)
      m_values.readTable(text, numberFormat());
    else
      m_values.record(text, value, type, numberFormat());
    return;
  }
}

// The returned function holds this control, so it must not be kept beyond the control's life; the
// callers here pass it along for a single call.
ReportJournal CQovReportCtrl::journal() {
  // The host journals a component's error report under its caption.
  return [this](const QString& text) { FireEvent112(text, 0); };
}

// The initializers follow the field order of ReportSettings, so reordering that struct means
// reordering them. The result is a snapshot: a property changed while a generation runs takes
// effect at the next one.
ReportSettings CQovReportCtrl::settings() const {
  return {m_templateName,  m_show != 0,  m_replace != 0,
          m_autoName != 0, m_reportType, m_clipboardVariable};
}

void CQovReportCtrl::generate() {
  // Scripts and dialogs may let further messages in while the report is made. The flag stays set
  // until the last line, so that RefreshData does not start a second generation inside this one.
  m_generating = true;
  generateReport(settings(), m_state, m_values, QDir::currentPath(), *m_ui, &m_scripts, journal());
  // Delivered whatever the generation did, so what waits for it never waits for ever.
  SendContactValue(6, helpString(), 1, component_base::BUS_INT);
  // The values may go only now, after generateReport has read them; with Reset off they stay and
  // the next report includes them.
  if (m_reset) m_values.clear();
  SendContactValue(3, QStringLiteral("setStatus"), 0, component_base::BUS_INT);
  m_generating = false;
}

// Acts on the contact's number, then passes every message on to the base class, handled here or
// not, and returns its result. The three pulse contacts react to the value 1 and to no other.
std::int32_t CQovReportCtrl::RefreshData(std::int32_t sender, std::int32_t contact,
                                         const QString& text, std::int32_t value,
                                         std::int32_t type) {
  switch (contact) {
    case 1:
      recordFromSender(sender, text, value, type);
      break;
    case 2:
      // With AutoName off, a delivered name is ignored and the report path stays as it was.
      if (m_autoName)
        m_state.reportPath = autoReportPath(text, m_folder, QDir::currentPath(), &m_state.refusal);
      break;
    case 3:
      // A pulse that arrives during a generation is dropped, not queued for later.
      if (value == 1 && !m_generating) generate();
      break;
    case 4:
      if (value == 1) {
        showReport(settings(), m_state, *m_ui, &m_scripts, journal());
        SendContactValue(4, QStringLiteral("setStatus"), 0, component_base::BUS_INT);
      }
      break;
    case 5:
      if (value == 1) {
        // Sent before the values are shown, so it does not wait for however long they stay on the
        // screen; contact 4 sends its status after showing the report.
        SendContactValue(5, QStringLiteral("setStatus"), 0, component_base::BUS_INT);
        m_ui->showCurrentValues(m_values.entries());
      }
      break;
    default:
      break;
  }
  return CQovBasicOle::RefreshData(sender, contact, text, value, type);
}

std::int32_t CQovReportCtrl::RefreshData2(std::int32_t, std::int32_t contact, const QString& text,
                                          std::int32_t arrayRef, std::int32_t count,
                                          std::int32_t code) {
  // Arrays are taken at the value contact alone and need a name to be recorded under. Unlike in
  // RefreshData, the sender is not looked up and the base class is not called; the result is 0
  // either way.
  if (contact != 1 || text.isEmpty()) return 0;
  m_values.recordArray(text, arrayRef, count, code, numberFormat());
  return 0;
}

}  // namespace report
