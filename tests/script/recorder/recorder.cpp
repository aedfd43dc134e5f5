#include "recorder.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <memory>

#include "automation/moduleexports.h"

using namespace automation;

namespace recorder {

namespace {

struct State {
  std::vector<QString> calls;
  QHash<QString, Variant> answers;  // by lower-case path
  // Shared by all recorders, so a name has the same dispid on each object. It is only ever
  // appended to, and clear() leaves it alone, which keeps dispids already handed out valid.
  std::vector<QString> names;       // dispid - 1 -> spelling
  int live = 0;
};

State& state() {
  static State s;
  return s;
}

QString describe(const Variant& v) {
  // Strings are tested first, so an empty string shows as "" and stays distinct from an Empty
  // value. Quotes inside the text are not doubled.
  if (const QString* s = v.bstr()) return QLatin1Char('"') + *s + QLatin1Char('"');
  if (v.type() == VT_DISPATCH) return QStringLiteral("<object>");
  if (v.isEmpty()) return QStringLiteral("<empty>");
  return v.toText();
}

// A node knows its full path and owns its children, so the whole tree goes when its root is
// destroyed.
class Recorder : public IDispatch {
 public:
  explicit Recorder(QString path) : m_path(std::move(path)) {}
  virtual ~Recorder() = default;

  HRESULT getIdOfName(const QString& name, DISPID* dispid) override {
    // Names beginning with "No" are members these objects do not have.
    if (name.startsWith(QLatin1String("No"), Qt::CaseInsensitive)) return DISP_E_UNKNOWNNAME;
    // The comparison respects case, so the log keeps the script's spelling: "open" and "Open" get
    // two dispids. Answers and children use lower-case keys and are found under either.
    auto& names = state().names;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return *dispid = static_cast<DISPID>(i + 1), S_OK;
    names.push_back(name);
    *dispid = static_cast<DISPID>(names.size());
    return S_OK;
  }

  HRESULT invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args,
                 Variant* result) override {
    auto& names = state().names;
    // Dispids start at 1, so 0, the default member in COM, is refused like any unknown one.
    if (dispid < 1 || static_cast<size_t>(dispid) > names.size()) return DISP_E_MEMBERNOTFOUND;
    const QString path = m_path + QLatin1Char('.') + names[static_cast<size_t>(dispid - 1)];
    QStringList shown;
    for (const Variant& a : args) shown << describe(a);
    if (kind == InvokeKind::PropertyPut) {
      // A put carries the new value as its last argument, so at least one is required; those
      // before it are indexes. Arguments "A1" and 5 on Range give put Excel.Range("A1") = 5.
      const QString value = shown.takeLast();
      const QString index =
          shown.isEmpty() ? QString() : QLatin1Char('(') + shown.join(u", ") + QLatin1Char(')');
      state().calls.push_back(QStringLiteral("put %1%2 = %3").arg(path, index, value));
      return S_OK;
    }
    const bool get = kind == InvokeKind::PropertyGet;
    state().calls.push_back(
        (get ? QStringLiteral("get ") : QStringLiteral("call ")) + path +
        (args.empty() ? QString() : QLatin1Char('(') + shown.join(u", ") + QLatin1Char(')')));
    // A caller that wants no result still gets its log line, but no child is made.
    if (!result) return S_OK;
    const auto answer = state().answers.constFind(path.toLower());
    if (answer != state().answers.cend()) {
      *result = answer.value();
      return S_OK;
    }
    // The key leaves out arguments, so Range("A1") and Range("B2") give the same node, and reading
    // a path again gives the object it gave before.
    auto& child = m_children[path.toLower()];
    if (!child) child = std::make_unique<Recorder>(path);
    *result = Variant::dispatch(child.get());
    return S_OK;
  }

  const TypeInfo* typeInfo() override { return nullptr; }

 private:
  QString m_path;
  std::map<QString, std::unique_ptr<Recorder>> m_children;
};

// Only these roots are counted as live; the nodes beneath them are plain Recorders.
class Application final : public Recorder, public IControl {
 public:
  Application(const platform::Guid& clsid, const QString& name) : Recorder(name), m_clsid(clsid) {
    ++state().live;
  }
  ~Application() override { --state().live; }
  platform::HWND window() const override { return 0; }
  IDispatch* dispatch() override { return this; }
  platform::Guid classId() const override { return m_clsid; }
  void advise(IEventSink*) override {}
  // The object is gone after this call, children included.
  void destroyControl() override { delete this; }

 private:
  platform::Guid m_clsid;
};

class Factory final : public IClassFactory {
 public:
  Factory(const char* clsid, const char* name)
      : m_clsid(*platform::Guid::parse(QString::fromLatin1(clsid))),
        m_name(QString::fromLatin1(name)) {}
  HRESULT createControl(const ControlCreateParams&, IControl** out) override {
    *out = new Application(m_clsid, m_name);
    return S_OK;
  }

 private:
  platform::Guid m_clsid;
  QString m_name;
};

constexpr const char* kWordClsid = "{5C0FA2A1-1D33-4B8E-9D0A-7E1A51C0A001}";
constexpr const char* kExcelClsid = "{5C0FA2A1-1D33-4B8E-9D0A-7E1A51C0A002}";

}  // namespace

std::vector<QString>& calls() {
  return state().calls;
}

void setAnswer(const QString& path, const Variant& value) {
  state().answers.insert(path.toLower(), value);
}

int liveApplications() {
  return state().live;
}

void clear() {
  state().calls.clear();
  state().answers.clear();
}

}  // namespace recorder

namespace {

// The table and the factories it points to are static because the caller keeps using them after
// the return.
const ModuleClassEntry* moduleClasses(std::size_t* count) {
  static recorder::Factory word(recorder::kWordClsid, "Word");
  static recorder::Factory excel(recorder::kExcelClsid, "Excel");
  static const ModuleClassEntry entries[] = {
      {{recorder::kWordClsid, "Word.Application", "Recording Word"}, &word},
      {{recorder::kExcelClsid, "Excel.Application", "Recording Excel"}, &excel},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("Word.Application", "Recording applications", 1, 0)
