#pragma once
// Building a standalone program: a copy of the running program with the project in its resource
// table. No window: the caller saves first, shows the messages and asks whether to start it.

#include <QString>
#include <QStringList>
#include <functional>

namespace standalone {

// The pause between copying the program and writing into the copy.
inline constexpr int kCopySettleMs = 3000;

struct BuildOutcome {
  enum class Result {
    NotCopied,  // the target could not be written: nothing more is said
    Failed,     // the copy exists but carries the program's own table; `messages` say why
    Built,
  } result = Result::NotCopied;
  QString target;
  QStringList messages;  // in the order they arose, the final verdict last on failure
};

// Replaces the target of the project (targetExecutablePath) with a copy of `program`, waits
// `settleMs` through `wait` (the caller keeps its window painting) and embeds the project file.
// The copy is built beside the target and replaces it in one rename once complete.
BuildOutcome buildExecutable(const QString& program, const QString& projectPath, int settleMs,
                             const std::function<void(int ms)>& wait);

// Puts the bytes of `projectFile` into the table of `target`. Returns the target, or empty when
// the table could not be replaced (`messages` say why).
QString embedProject(const QString& target, const QString& projectFile, QStringList& messages);

}  // namespace standalone
