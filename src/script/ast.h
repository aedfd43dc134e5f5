#pragma once
// The parsed form of script texts: expressions, statements and procedures in flat tables, each
// named by its index, so a text is parsed once and runs without touching its tokens again.

#include <QHash>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "automation/variant.h"

namespace script {

enum class ExprKind : std::uint8_t { Constant, Name, Member, Unary, Binary };

enum class Op : std::uint8_t {
  Add,
  Subtract,
  Multiply,
  Divide,
  IntDivide,
  Mod,
  Power,
  Concat,
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Is,
  And,
  Or,
  Xor,
  Negate,
  Not,
};

// What a name stands for in the procedure that uses it; decided when the procedure is linked.
enum class Binding : std::uint8_t { Unbound, Local, Global, Procedure, Builtin, Constant };

struct Expr {
  ExprKind kind = ExprKind::Constant;
  Op op = Op::Add;
  bool hasArgs = false;  // a name or member followed by parentheses
  Binding binding = Binding::Unbound;
  int line = 0;
  int left = -1;                     // operand; a member's object
  int right = -1;                    // second operand
  int name = -1;                     // interned name of a name or member
  int slot = -1;                     // constant index, or the binding's slot
  int argsBegin = 0, argsCount = 0;  // into Program::args
};

enum class StmtKind : std::uint8_t {
  Assign,
  SetAssign,
  Call,
  If,
  For,
  Dim,
  ExitProcedure,
  ExitFor
};

struct Block {
  int begin = 0, count = 0;  // into Program::blockItems
};

struct Stmt {
  StmtKind kind = StmtKind::Call;
  int line = 0;
  int target = -1;            // assigned name or member; called expression; the For variable
  int value = -1;             // assigned value; For start
  int limit = -1, step = -1;  // For
  int clausesBegin = 0, clausesCount = 0;  // If, into Program::clauses
  Block body;                              // For
};

// One If/ElseIf/Else branch; an Else has no condition.
struct IfClause {
  int condition = -1;
  Block body;
};

struct Procedure {
  int name = -1;
  bool isFunction = false;
  bool isTopLevel = false;  // the statements outside any procedure of one added text
  int line = 0;
  int paramCount = 0;  // slots 1..paramCount; slot 0 is the function result
  Block body;
  std::unordered_map<int, int> declaredLocals;  // name -> slot (result, parameters, Dim)
  int declaredSlots = 1;
  std::vector<std::pair<int, int>> exprRanges;  // the expressions it owns, [first, last)
  // Set by linking: all slots, implicit locals included, and the generation linked for.
  int slotCount = 1;
  std::uint64_t linkedGeneration = 0;
};

struct Program {
  std::vector<Expr> exprs;
  std::vector<Stmt> stmts;
  std::vector<int> args;        // expression indexes of argument lists
  std::vector<int> blockItems;  // statement indexes of blocks
  std::vector<IfClause> clauses;
  std::vector<automation::Variant> constants;
  std::vector<Procedure> procedures;

  // How far each table reached, to undo what a failed parse appended.
  struct Sizes {
    size_t exprs, stmts, args, blockItems, clauses, constants, procedures;
  };
  Sizes sizes() const {
    return {exprs.size(),   stmts.size(),     args.size(),      blockItems.size(),
            clauses.size(), constants.size(), procedures.size()};
  }
  void truncate(const Sizes& s) {
    exprs.resize(s.exprs);
    stmts.resize(s.stmts);
    args.resize(s.args);
    blockItems.resize(s.blockItems);
    clauses.resize(s.clauses);
    constants.resize(s.constants);
    procedures.resize(s.procedures);
  }
  void clear() { *this = Program(); }
};

// Names compared without case; each gets an index once, with the spelling it was first seen in.
class NameTable {
 public:
  int intern(QStringView spelling) {
    // The lower-case key is built in a buffer kept between calls: parsing interns every name.
    m_key.resize(spelling.size());
    for (qsizetype i = 0; i < spelling.size(); ++i) {
      const char16_t c = spelling[i].unicode();
      m_key[i] = c >= u'A' && c <= u'Z' ? QChar(c + 32)
                 : c < 0x80             ? QChar(c)
                                        : spelling[i].toLower();
    }
    const auto it = m_ids.constFind(m_key);
    if (it != m_ids.cend()) return it.value();
    const int id = static_cast<int>(m_spellings.size());
    m_ids.insert(m_key, id);
    m_spellings.push_back(spelling.toString());
    return id;
  }
  int find(const QString& spelling) const { return m_ids.value(spelling.toLower(), -1); }
  const QString& spelling(int id) const { return m_spellings[static_cast<size_t>(id)]; }
  int size() const { return static_cast<int>(m_spellings.size()); }
  void clear() {
    m_ids.clear();
    m_spellings.clear();
  }

 private:
  QHash<QString, int> m_ids;
  QString m_key;
  std::vector<QString> m_spellings;
};

}  // namespace script
