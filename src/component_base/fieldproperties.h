#pragma once
// Properties bound to fields of a component: served by dispid in the properties pane and to
// scripts, kept to their range, and (the add… ones) persisted under their names. A change made
// through the dispatch interface marks the component modified, then runs the owner's `changed`.

#include <QStringList>
#include <functional>
#include <limits>
#include <vector>

#include "automation/dispatch.h"

namespace component_base {

class CQovBasicOle;
class PropertyExchange;

class FieldProperties {
 public:
  FieldProperties(CQovBasicOle& owner, std::function<void()> changed = {});
  FieldProperties(const FieldProperties&) = delete;
  FieldProperties& operator=(const FieldProperties&) = delete;

  // Served and persisted. A real refuses what is not finite; a stored one that is not finite
  // falls back to the field's first value. A choice is a text property whose help string lists
  // the options ("Label:first;second;"), so the properties pane offers them as a list; it is
  // stored as the option's text, and an unknown one falls back to the first value.
  void addReal(automation::DISPID dispid, const QString& name, const QString& help, double& field,
               double minimum, double maximum);
  void addInteger(automation::DISPID dispid, const QString& name, const QString& help, int& field,
                  int minimum, int maximum);
  void addFlag(automation::DISPID dispid, const QString& name, const QString& help, bool& field);
  void addText(automation::DISPID dispid, const QString& name, const QString& help, QString& field);
  void addChoice(automation::DISPID dispid, const QString& name, const QString& label,
                 const QStringList& options, int& index);

  // Served only: the owner persists these itself.
  void serveReal(automation::DISPID dispid, const QString& name, const QString& help, double& field,
                 double minimum = -std::numeric_limits<double>::max(),
                 double maximum = std::numeric_limits<double>::max());
  void serveInteger(automation::DISPID dispid, const QString& name, const QString& help, int& field,
                    int minimum, int maximum);
  void serveText(automation::DISPID dispid, const QString& name, const QString& help,
                 QString& field);

  // Saves or loads every persisted field, in the order they were added.
  void exchange(PropertyExchange& px) const;

 private:
  void changedByUser();

  CQovBasicOle& m_owner;
  std::function<void()> m_changed;
  std::vector<std::function<void(PropertyExchange&)>> m_persisted;
};

}  // namespace component_base
