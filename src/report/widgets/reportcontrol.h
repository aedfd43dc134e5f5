#pragma once
// CQovReportCtrl: the report component. It records what linked components deliver to its value
// contact, takes the report's name from its name contact and, on a pulse, fills its template and
// writes the report file. It draws nothing: the design view shows its block, the operator
// interface nothing at all.

#include <memory>

#include "component_base/fieldproperties.h"
#include "component_base/qovbasicole.h"
#include "component_base/scriptholder.h"
#include "report/core/generation.h"
#include "report/core/scriptrunner.h"
#include "report/core/valuesdatabase.h"

namespace report {

component_base::ComponentModuleState& moduleState();

// The report's scripts run in its script holder.
class HolderScripts final : public ScriptRunner {
 public:
  explicit HolderScripts(component_base::ScriptHolder& holder) : m_holder(holder) {}
  void run(const QString& code, const QString& function) override;

 private:
  component_base::ScriptHolder& m_holder;
};

class CQovReportCtrl : public component_base::CQovBasicOle {
 public:
  CQovReportCtrl(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  ~CQovReportCtrl() override;
  int onCreate() override;

  automation::HRESULT getIdOfName(const QString& name, automation::DISPID* dispid) override;
  // The standard members the report's type library describes carry its help strings.
  const automation::TypeInfo* typeInfo() override;

  const ValuesDatabase& values() const { return m_values; }
  const QString& reportPath() const { return m_state.reportPath; }

 protected:
  void DoPropExchange(component_base::PropertyExchange& px) override;
  void OnRunStateMessage(platform::WPARAM running) override;
  std::int32_t RefreshData(std::int32_t sender, std::int32_t contact, const QString& text,
                           std::int32_t value, std::int32_t type) override;
  std::int32_t RefreshData2(std::int32_t sender, std::int32_t contact, const QString& text,
                            std::int32_t arrayRef, std::int32_t count, std::int32_t code) override;

 private:
  void addMembers();
  void declareContacts();
  void recordFromSender(std::int32_t sender, const QString& text, std::int32_t value,
                        std::int32_t type);
  void generate();
  NumberFormat numberFormat() const { return {m_precision, m_separator}; }
  ReportSettings settings() const;
  ReportJournal journal();

  ValuesDatabase m_values;
  QString m_templateName, m_clipboardVariable;
  ReportState m_state;
  std::int32_t m_show = 0, m_replace = 0, m_reset = 0, m_autoName = 0;
  std::int32_t m_precision = 0;
  std::int32_t m_reportType = kTextReport;
  QString m_folder;
  QChar m_separator = u',';
  platform::Guid m_specialSenderClass;
  bool m_generating = false;
  std::unique_ptr<ReportUi> m_ui;
  component_base::ScriptHolder m_holder;
  HolderScripts m_scripts{m_holder};
  component_base::FieldProperties m_fields{*this};  // persisted by DoPropExchange
};

}  // namespace report
