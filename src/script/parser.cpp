/*
 * Turns a script text into a flat Program by recursive descent: expressions, statements, clauses
 * and block items are appended to lists and refer to each other by index. parseText has the text
 * tokenized, runs one Parser over the tokens and cuts the Program back if parsing fails, so texts
 * parsed earlier into the same Program stay intact. parseUnit separates procedures from loose
 * statements, which become the body of a top-level procedure. Statement methods call down a ladder
 * of expression methods, one per precedence level, with the tightest binding deepest. They all
 * share the token position and the current procedure, and the first failure fills the error and
 * unwinds everything.
 */
#include "script/parser.h"

#include "script/lexer.h"

namespace script {

namespace {

using automation::Variant;

// Methods that return int give an index into the Program or -1 on failure; those that return bool
// give false. Either way the error is already filled in, so callers just pass the failure on. The
// token position only moves forward, except for the one rewind in parsePostfix. The object holds
// references, so tokens, Program, names and error must outlive it.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, Program& program, NameTable& names, ScriptError& error)
      : m_t(tokens), m_prog(program), m_names(names), m_error(error) {}

  // Writes *topLevel only on success. Procedures are recognised only here, between top-level
  // statements, so they can't nest and none can start inside a block.
  bool parseUnit(int* topLevel) {
    m_top = addProcedure(-1, false, 1);
    m_prog.procedures[m_top].isTopLevel = true;
    m_proc = m_top;
    std::vector<int> items;
    for (;;) {
      skipEnds();
      if (at(TokenKind::EndOfText)) break;
      if (isKeyword(Keyword::Function) || isKeyword(Keyword::Sub)) {
        if (!parseProcedure()) return false;
        m_proc = m_top;
        continue;
      }
      // Top-level code gets one expression range per statement, because expressions of procedures
      // may lie in between. If a statement adds expressions 0 to 2 and a function then adds 3 to
      // 9, the next statement starts at 10 and the top level owns [0,3) and [10,...).
      const int first = static_cast<int>(m_prog.exprs.size());
      const int s = parseStatement();
      if (s < 0 || !expectStatementEnd()) return false;
      m_prog.procedures[m_top].exprRanges.emplace_back(first, m_prog.exprs.size());
      items.push_back(s);
    }
    m_prog.procedures[m_top].body = emitBlock(items);
    *topLevel = m_top;
    return true;
  }

 private:
  // Counts one level of nesting for as long as it lives.
  class Nesting {
   public:
    // Blocks, expressions and chains of Not or signs share this one counter, so a mix of them
    // counts together. The constructor only counts; the caller has to ask tooDeep() before it goes
    // deeper.
    explicit Nesting(Parser& p) : m_p(p) { ++m_p.m_depth; }
    ~Nesting() { --m_p.m_depth; }
    // Besides testing, this records the error, so the caller only has to return its own failure
    // value.
    bool tooDeep() const {
      if (m_p.m_depth <= kMaxParseNesting) return false;
      m_p.fail(kNestingTooDeep, "Out of memory: the text nests too deeply");
      return true;
    }

   private:
    Parser& m_p;
  };

  // No bounds check here: the token list must end with EndOfText, which advance() refuses to step
  // over.
  const Token& tok() const { return m_t[m_i]; }
  bool at(TokenKind k) const { return tok().kind == k; }
  bool isKeyword(Keyword k) const {
    return tok().kind == TokenKind::Identifier && tok().keyword == k;
  }
  bool isPunct(Punct p) const { return tok().kind == TokenKind::Operator && tok().punct == p; }
  // Keywords are Identifier tokens too, so a name that the script may declare or call needs both
  // tests.
  bool isPlainName() const {
    return tok().kind == TokenKind::Identifier && tok().keyword == Keyword::None;
  }
  void advance() {
    if (!at(TokenKind::EndOfText)) ++m_i;
  }
  void skipEnds() {
    while (at(TokenKind::EndOfStatement)) advance();
  }
  // Inside the Then part of a one-line If, Else also ends a statement. Without that, "If c Then
  // Foo Else Bar" would try to read Else as the first argument of Foo.
  bool atStatementEnd() const {
    return at(TokenKind::EndOfStatement) || at(TokenKind::EndOfText) ||
           (m_inlineIf > 0 && isKeyword(Keyword::Else));
  }

  // The error takes the line of the current token, so call this before advancing past the
  // offending one. It can be const because m_error is a reference to an object outside the parser.
  bool fail(int number, const char* description) const {
    m_error = {scriptErrorCode(number), QString::fromLatin1(kCompileErrorSource),
               QString::fromLatin1(description), tok().line};
    return false;
  }
  int failIndex(int number, const char* description) const {
    fail(number, description);
    return -1;
  }
  bool expectKeyword(Keyword k, int number, const char* description) {
    if (!isKeyword(k)) return fail(number, description);
    advance();
    return true;
  }
  bool expectPunct(Punct p, int number, const char* description) {
    if (!isPunct(p)) return fail(number, description);
    advance();
    return true;
  }
  // Checks without consuming, and unlike atStatementEnd() does not accept Else; one-line If
  // statements do their own check for that reason.
  bool expectStatementEnd() {
    if (!at(TokenKind::EndOfStatement) && !at(TokenKind::EndOfText))
      return fail(kExpectedEndOfStatement, "Expected end of statement");
    return true;
  }

  // Returns an index rather than a reference because adding a later procedure may move the earlier
  // ones in memory.
  int addProcedure(int name, bool isFunction, int line) {
    Procedure& p = m_prog.procedures.emplace_back();
    p.name = name;
    p.isFunction = isFunction;
    p.line = line;
    return static_cast<int>(m_prog.procedures.size()) - 1;
  }
  Procedure& proc() { return m_prog.procedures[static_cast<size_t>(m_proc)]; }

  // A name declared in the current procedure gets the next slot; false when it already has one.
  bool declareLocal(int name) {
    // try_emplace leaves an existing entry alone, so the slot counter moves only for a new name.
    Procedure& p = proc();
    if (!p.declaredLocals.try_emplace(name, p.declaredSlots).second) return false;
    ++p.declaredSlots;
    return true;
  }

  // Items are collected first and appended in one go, since inner blocks append their own while
  // the outer one is still being read. For an outer block of two statements, one of them an If
  // with three in its body, the body takes blockItems 0 to 2 and the outer block 3 to 4; each
  // block stays one contiguous run.
  Block emitBlock(const std::vector<int>& items) {
    Block b{static_cast<int>(m_prog.blockItems.size()), static_cast<int>(items.size())};
    m_prog.blockItems.insert(m_prog.blockItems.end(), items.begin(), items.end());
    return b;
  }

  int addExpr(Expr e) {
    m_prog.exprs.push_back(e);
    return static_cast<int>(m_prog.exprs.size()) - 1;
  }
  // A target or value of -1 means that the statement has no such expression.
  static Stmt makeStmt(StmtKind kind, int line, int target = -1, int value = -1) {
    Stmt s;
    s.kind = kind;
    s.line = line;
    s.target = target;
    s.value = value;
    return s;
  }
  int addStmt(Stmt s) {
    m_prog.stmts.push_back(s);
    return static_cast<int>(m_prog.stmts.size()) - 1;
  }
  int constant(const Variant& v, int line) {
    m_prog.constants.push_back(v);
    Expr e;
    e.kind = ExprKind::Constant;
    e.line = line;
    e.slot = static_cast<int>(m_prog.constants.size()) - 1;
    return addExpr(e);
  }

  // On success m_proc still points at the new procedure; parseUnit sets it back to the top level.
  bool parseProcedure() {
    const bool isFunction = isKeyword(Keyword::Function);
    const int line = tok().line;
    advance();
    if (!isPlainName()) return fail(kExpectedIdentifier, "Expected identifier");
    const int name = m_names.intern(tok().name);
    advance();
    m_proc = addProcedure(name, isFunction, line);
    // One range is enough for a procedure: nothing else adds expressions between its header and
    // its End.
    const int first = static_cast<int>(m_prog.exprs.size());
    // Slot 0 is the function's result, assigned through the function's own name.
    if (isFunction) proc().declaredLocals.emplace(name, 0);
    if (isPunct(Punct::OpenParen)) {
      advance();
      while (!isPunct(Punct::CloseParen)) {
        if (isKeyword(Keyword::ByVal) || isKeyword(Keyword::ByRef)) advance();
        if (!isPlainName()) return fail(kExpectedIdentifier, "Expected identifier");
        // The function's own name is already declared at this point, so a parameter with that name
        // is refused as redefined, just like a repeated parameter.
        if (!declareLocal(m_names.intern(tok().name)))
          return fail(kNameRedefined, "Name redefined");
        ++proc().paramCount;
        advance();
        if (isPunct(Punct::Comma))
          advance();
        else if (!isPunct(Punct::CloseParen))
          return fail(kExpectedCloseParen, "Expected ')'");
      }
      advance();
    }
    if (!expectStatementEnd()) return false;
    Block body;
    if (!parseBlock(body)) return false;
    // parseBlock also stops at Else, ElseIf, Next and the end of the text; this check turns those
    // into an error.
    if (!expectKeyword(Keyword::End, kExpectedEnd, "Expected 'End'")) return false;
    if (!expectKeyword(isFunction ? Keyword::Function : Keyword::Sub,
                       isFunction ? kExpectedFunction : kExpectedSub,
                       isFunction ? "Expected 'Function'" : "Expected 'Sub'"))
      return false;
    if (!expectStatementEnd()) return false;
    proc().body = body;
    proc().exprRanges.emplace_back(first, m_prog.exprs.size());
    return true;
  }

  // Statements up to an End, Else, ElseIf, Next or the end of the text (left for the caller).
  bool parseBlock(Block& out) {
    // Lives until the block is finished, so blocks inside this one count on top of it.
    Nesting nesting(*this);
    if (nesting.tooDeep()) return false;
    std::vector<int> items;
    for (;;) {
      skipEnds();
      if (at(TokenKind::EndOfText) || isKeyword(Keyword::End) || isKeyword(Keyword::Else) ||
          isKeyword(Keyword::ElseIf) || isKeyword(Keyword::Next))
        break;
      const int s = parseStatement();
      if (s < 0 || !expectStatementEnd()) return false;
      items.push_back(s);
    }
    out = emitBlock(items);
    return true;
  }

  // Leaves the token that ends the statement unread, for the caller to check. Keywords that can't
  // start a statement, among them Function and Sub, end up in the default case.
  int parseStatement() {
    if (tok().kind != TokenKind::Identifier)
      return failIndex(kExpectedStatement, "Expected statement");
    const int line = tok().line;
    switch (tok().keyword) {
      case Keyword::None:
        return parseNameStatement(line);
      case Keyword::Dim:
        advance();
        return parseDim(line);
      case Keyword::Set: {
        advance();
        const int target = parsePostfix(false);
        if (target < 0) return -1;
        // parsePostfix also accepts literals, so "Set 5 = x" gets as far as this test and is
        // refused here.
        if (!isAssignable(target)) return failIndex(kExpectedIdentifier, "Expected identifier");
        if (!expectPunct(Punct::Equals, kExpectedEquals, "Expected '='")) return -1;
        const int value = parseExpression();
        if (value < 0) return -1;
        return addStmt(makeStmt(StmtKind::SetAssign, line, target, value));
      }
      case Keyword::Call: {
        advance();
        if (!isPlainName()) return failIndex(kExpectedIdentifier, "Expected identifier");
        // After Call, a space before the parenthesis has no meaning: "Call Foo (a)" takes (a) as
        // the argument list, hence false.
        const int target = parsePostfix(false);
        if (target < 0) return -1;
        return addStmt(makeStmt(StmtKind::Call, line, target));
      }
      case Keyword::If:
        advance();
        return parseIf(line);
      case Keyword::For:
        advance();
        return parseFor(line);
      case Keyword::Exit:
        advance();
        return parseExit(line);
      default:
        return failIndex(kExpectedStatement, "Expected statement");
    }
  }

  bool isAssignable(int e) const {
    const Expr& x = m_prog.exprs[static_cast<size_t>(e)];
    return x.kind == ExprKind::Name || x.kind == ExprKind::Member;
  }

  int parseDim(int line) {
    int last = -1;
    for (;;) {
      if (!isPlainName()) return failIndex(kExpectedIdentifier, "Expected identifier");
      const int name = m_names.intern(tok().name);
      advance();
      // Procedure locals get their slots while parsing, whereas a top-level Dim becomes a
      // statement with the name as its target.
      if (m_proc != m_top) {
        declareLocal(name);
      } else {
        Expr e;
        e.kind = ExprKind::Name;
        e.line = line;
        e.name = name;
        last = addStmt(makeStmt(StmtKind::Dim, line, addExpr(e)));
      }
      if (!isPunct(Punct::Comma)) break;
      advance();
    }
    // Inside a procedure the declaration only reserves a slot; a Dim statement that does
    // nothing at run time keeps the block's shape simple.
    if (last < 0) last = addStmt(makeStmt(StmtKind::Dim, line));
    return last;
  }

  // An assignment or a call: "a.b = v", "a.b(x) = v", "a.b x, y", "a.b(x)", "a.b".
  int parseNameStatement(int line) {
    const int head = parsePostfix(true);
    if (head < 0) return -1;
    // parsePostfix never consumes "=", so the first one at this level is the assignment and later
    // ones compare: "a = b = c" assigns the result of comparing b with c.
    if (isPunct(Punct::Equals)) {
      advance();
      const int value = parseExpression();
      if (value < 0) return -1;
      return addStmt(makeStmt(StmtKind::Assign, line, head, value));
    }
    Expr& h = m_prog.exprs[static_cast<size_t>(head)];
    if (!atStatementEnd()) {
      // A head that already has its list can't take a second one. "Foo(a) & b" without a space
      // fails here, while "Foo (a) & b" arrives without arguments because parsePostfix took the
      // list back.
      if (h.hasArgs || !isAssignable(head))
        return failIndex(kExpectedEndOfStatement, "Expected end of statement");
      std::vector<int> args;
      if (!parseArgumentList(args, false)) return -1;
      // Look the callee up again: parsing the arguments appended expressions, which may have moved
      // the list and left h dangling.
      Expr& callee = m_prog.exprs[static_cast<size_t>(head)];
      callee.hasArgs = true;
      callee.argsBegin = static_cast<int>(m_prog.args.size());
      callee.argsCount = static_cast<int>(args.size());
      m_prog.args.insert(m_prog.args.end(), args.begin(), args.end());
    } else if (!isAssignable(head)) {
      return failIndex(kExpectedStatement, "Expected statement");
    }
    return addStmt(makeStmt(StmtKind::Call, line, head));
  }

  int parseIf(int line) {
    std::vector<IfClause> clauses;
    const int condition = parseExpression();
    if (condition < 0) return -1;
    if (!expectKeyword(Keyword::Then, kExpectedThen, "Expected 'Then'")) return -1;
    // Only a line end right after Then opens the block form. Anything else, including a separator
    // within the line, is read as the one-line form.
    if (!at(TokenKind::EndOfStatement) || !tok().lineEnd) {
      if (!parseInlineIf(condition, clauses)) return -1;
    } else {
      int cond = condition;
      for (;;) {
        Block body;
        if (!parseBlock(body)) return -1;
        // A condition of -1 marks the Else clause, which is also what ends the loop, so an ElseIf
        // after Else fails at the check for End.
        clauses.push_back({cond, body});
        if (cond < 0) break;  // that was the Else
        if (isKeyword(Keyword::ElseIf)) {
          advance();
          cond = parseExpression();
          if (cond < 0) return -1;
          if (!expectKeyword(Keyword::Then, kExpectedThen, "Expected 'Then'")) return -1;
          if (!expectStatementEnd()) return -1;
        } else if (isKeyword(Keyword::Else)) {
          advance();
          cond = -1;
        } else {
          break;
        }
      }
      if (!expectKeyword(Keyword::End, kExpectedEnd, "Expected 'End'")) return -1;
      if (!expectKeyword(Keyword::If, kExpectedIf, "Expected 'If'")) return -1;
    }
    Stmt s = makeStmt(StmtKind::If, line);
    // Clauses are appended only now, after nested If statements have stored theirs, which keeps
    // this statement's clauses contiguous.
    s.clausesBegin = static_cast<int>(m_prog.clauses.size());
    s.clausesCount = static_cast<int>(clauses.size());
    m_prog.clauses.insert(m_prog.clauses.end(), clauses.begin(), clauses.end());
    return addStmt(s);
  }

  // "If c Then a : b Else d : e" on one line.
  bool parseInlineIf(int condition, std::vector<IfClause>& clauses) {
    // A count rather than a flag, for nesting. In "If a Then If b Then x Else y Else z" the inner
    // Else part lowers it from 2 to 1, so y still ends at the second Else, which belongs to the
    // outer If.
    ++m_inlineIf;
    std::vector<int> thenItems, elseItems;
    bool ok = parseInlineStatements(thenItems);
    bool hasElse = false;
    if (ok && isKeyword(Keyword::Else)) {
      hasElse = true;
      advance();
      --m_inlineIf;  // an Else ends only the statements before it
      ok = parseInlineStatements(elseItems);
      ++m_inlineIf;
    }
    --m_inlineIf;
    if (!ok) return false;
    clauses.push_back({condition, emitBlock(thenItems)});
    if (hasElse) clauses.push_back({-1, emitBlock(elseItems)});
    return true;
  }

  // Reads at least one statement. The line end is left unread, because the caller of the whole If
  // expects to find a statement end there.
  bool parseInlineStatements(std::vector<int>& items) {
    for (;;) {
      const int s = parseStatement();
      if (s < 0) return false;
      items.push_back(s);
      if (isKeyword(Keyword::Else) || at(TokenKind::EndOfText)) return true;
      if (!at(TokenKind::EndOfStatement))
        return fail(kExpectedEndOfStatement, "Expected end of statement");
      if (tok().lineEnd) return true;
      advance();
      // Allows a separator before Else, as in "If c Then a : Else b".
      if (isKeyword(Keyword::Else)) return true;
    }
  }

  int parseFor(int line) {
    if (!isPlainName()) return failIndex(kExpectedIdentifier, "Expected identifier");
    Expr var;
    var.kind = ExprKind::Name;
    var.line = line;
    var.name = m_names.intern(tok().name);
    advance();
    Stmt s = makeStmt(StmtKind::For, line, addExpr(var));
    if (!expectPunct(Punct::Equals, kExpectedEquals, "Expected '='")) return -1;
    if ((s.value = parseExpression()) < 0) return -1;
    if (!expectKeyword(Keyword::To, kExpectedTo, "Expected 'To'")) return -1;
    if ((s.limit = parseExpression()) < 0) return -1;
    if (isKeyword(Keyword::Step)) {
      advance();
      if ((s.step = parseExpression()) < 0) return -1;
    }
    // Any statement end will do, not just a line end, so "For i = 1 To 3 : Foo : Next" fits on one
    // line.
    if (!expectStatementEnd()) return -1;
    ++m_forDepth;
    const bool ok = parseBlock(s.body);
    --m_forDepth;
    if (!ok) return -1;
    if (!expectKeyword(Keyword::Next, kExpectedNext, "Expected 'Next'")) return -1;
    // The name after Next is optional and leaves no trace in the statement.
    if (isPlainName()) advance();
    return addStmt(s);
  }

  int parseExit(int line) {
    const Procedure& p = proc();
    if (isKeyword(Keyword::For)) {
      advance();
      // The depth is 0 at the start of each procedure, since procedures begin only between
      // top-level statements; a loop elsewhere can't make this Exit For valid.
      if (m_forDepth == 0) return failIndex(kInvalidExit, "Invalid 'exit' statement");
      return addStmt(makeStmt(StmtKind::ExitFor, line));
    }
    const bool function = isKeyword(Keyword::Function);
    // Exit Function is valid only in a function and Exit Sub only in a sub; top-level code accepts
    // neither.
    if ((!function && !isKeyword(Keyword::Sub)) || p.isTopLevel || p.isFunction != function)
      return failIndex(kInvalidExit, "Invalid 'exit' statement");
    advance();
    return addStmt(makeStmt(StmtKind::ExitProcedure, line));
  }

  // Arguments up to the statement end, or up to ')' when inParens.
  bool parseArgumentList(std::vector<int>& args, bool inParens) {
    // "Foo()" thus yields hasArgs with a count of 0, which stays distinct from a plain "Foo".
    if (inParens && isPunct(Punct::CloseParen)) return true;
    for (;;) {
      const int a = parseExpression();
      if (a < 0) return false;
      args.push_back(a);
      if (!isPunct(Punct::Comma)) return true;
      advance();
    }
  }

  bool parseParenArgs(int target) {
    advance();  // '('
    std::vector<int> args;
    if (!parseArgumentList(args, true)) return false;
    if (!expectPunct(Punct::CloseParen, kExpectedCloseParen, "Expected ')'")) return false;
    // Fetched only after the arguments are parsed, because they may move the expression list.
    // Their indices are stored late too: in "Foo(Bar(1), 2)" Bar's single argument goes in first
    // and Foo's two follow side by side.
    Expr& e = m_prog.exprs[static_cast<size_t>(target)];
    e.hasArgs = true;
    e.argsBegin = static_cast<int>(m_prog.args.size());
    e.argsCount = static_cast<int>(args.size());
    m_prog.args.insert(m_prog.args.end(), args.begin(), args.end());
    return true;
  }

  // A name, literal or parenthesised expression with its member accesses and argument lists.
  // At the head of a statement "Foo (a) & b" passes "(a) & b" as Foo's argument, while
  // "Foo (a).Bar" and "Foo (a)" call Foo with a.
  int parsePostfix(bool statementHead) {
    int cur = parsePrimary();
    if (cur < 0) return -1;
    for (;;) {
      const Expr& e = m_prog.exprs[static_cast<size_t>(cur)];
      // Each name or member takes one argument list, so in "a(1)(2)" the loop stops at the second
      // parenthesis. The value is worked out now because e may dangle once arguments have been
      // parsed.
      const bool callable = (e.kind == ExprKind::Name || e.kind == ExprKind::Member) && !e.hasArgs;
      if (isPunct(Punct::OpenParen) && callable) {
        const bool spaced = statementHead && tok().spaceBefore;
        // Remember the position and the sizes before trying the parenthesis as an argument list.
        // For "Foo (a) & b" the attempt adds a, then meets "&"; the position returns to "(" and a
        // is dropped, and parseNameStatement reads "(a) & b" as one argument.
        const size_t mark = m_i;
        const Program::Sizes sizes = m_prog.sizes();
        if (!parseParenArgs(cur)) return -1;
        if (spaced && !isPunct(Punct::Dot) && !isPunct(Punct::Equals) && !atStatementEnd()) {
          m_i = mark;
          m_prog.truncate(sizes);
          // The callee is older than the saved sizes, so truncate() keeps it and the flag set by
          // parseParenArgs has to be cleared by hand.
          m_prog.exprs[static_cast<size_t>(cur)].hasArgs = false;
          break;
        }
      } else if (isPunct(Punct::Dot)) {
        advance();
        // Tests the token kind, not isPlainName(), so keywords are valid member names, as in
        // "a.End".
        if (tok().kind != TokenKind::Identifier)
          return failIndex(kExpectedIdentifier, "Expected identifier");
        Expr m;
        m.kind = ExprKind::Member;
        m.line = tok().line;
        m.left = cur;
        m.name = m_names.intern(tok().name);
        advance();
        cur = addExpr(m);
      } else {
        break;
      }
    }
    return cur;
  }

  int parsePrimary() {
    // Refers to the token itself, not to the position, so it remains valid after advance().
    const Token& t = tok();
    switch (t.kind) {
      case TokenKind::Number:
        advance();
        return constant(
            t.isReal ? Variant::r8(t.number) : Variant::i4(static_cast<std::int32_t>(t.number)),
            t.line);
      case TokenKind::String:
        advance();
        return constant(Variant::text(t.text), t.line);
      case TokenKind::Identifier:
        switch (t.keyword) {
          case Keyword::None: {
            Expr e;
            e.kind = ExprKind::Name;
            e.line = t.line;
            e.name = m_names.intern(t.name);
            advance();
            return addExpr(e);
          }
          case Keyword::True:
          case Keyword::False:
            advance();
            return constant(Variant::boolean(t.keyword == Keyword::True), t.line);
          case Keyword::Empty:
            advance();
            return constant(Variant(), t.line);
          case Keyword::Nothing:
            advance();
            return constant(Variant::dispatch(nullptr), t.line);
          default:
            return failIndex(kExpectedExpression, "Expected expression");
        }
      case TokenKind::Operator:
        if (t.punct == Punct::OpenParen) {
          advance();
          const int inner = parseExpression();
          if (inner < 0) return -1;
          if (!expectPunct(Punct::CloseParen, kExpectedCloseParen, "Expected ')'")) return -1;
          // Parentheses add no node of their own; the grouping survives only in the shape of the
          // tree.
          return inner;
        }
        [[fallthrough]];
      default:
        return failIndex(kExpectedExpression, "Expected expression");
    }
  }

  int binary(Op op, int left, int right, int line) {
    Expr e;
    e.kind = ExprKind::Binary;
    e.op = op;
    e.line = line;
    e.left = left;
    e.right = right;
    return addExpr(e);
  }
  int unary(Op op, int operand, int line) {
    Expr e;
    e.kind = ExprKind::Unary;
    e.op = op;
    e.line = line;
    e.left = operand;
    return addExpr(e);
  }

  // Entry point for every full expression, so each parenthesis, argument or condition counts one
  // nesting level while it is being parsed.
  int parseExpression() {
    Nesting nesting(*this);
    if (nesting.tooDeep()) return -1;
    return parseOr();
  }

  // Parses one precedence level: next reads an operand of the tighter level, and match sets op and
  // returns true if the current token is an operator of this level, without consuming it. "10 - 4
  // - 3" first builds 10 - 4, then uses that as the left side, giving 3 and not 9. Long chains
  // loop here instead of recursing.
  template <typename Next, typename Match>
  int leftAssociative(Next next, Match match) {
    int left = (this->*next)();
    Op op;
    while (left >= 0 && match(op)) {
      const int line = tok().line;
      advance();
      const int right = (this->*next)();
      if (right < 0) return -1;
      left = binary(op, left, right, line);
    }
    return left;
  }

  // Or and Xor share one level, so "a Or b Xor c" groups as (a Or b) Xor c.
  int parseOr() {
    return leftAssociative(&Parser::parseAnd, [this](Op& op) {
      if (isKeyword(Keyword::Or)) return op = Op::Or, true;
      if (isKeyword(Keyword::Xor)) return op = Op::Xor, true;
      return false;
    });
  }
  int parseAnd() {
    return leftAssociative(&Parser::parseNot, [this](Op& op) {
      return isKeyword(Keyword::And) ? (op = Op::And, true) : false;
    });
  }
  // Binds looser than comparison: "Not a = b" negates the result of a = b.
  int parseNot() {
    if (!isKeyword(Keyword::Not)) return parseCompare();
    const int line = tok().line;
    advance();
    Nesting nesting(*this);
    if (nesting.tooDeep()) return -1;
    const int operand = parseNot();
    return operand < 0 ? -1 : unary(Op::Not, operand, line);
  }
  int parseCompare() {
    return leftAssociative(&Parser::parseConcat, [this](Op& op) {
      if (isKeyword(Keyword::Is)) return op = Op::Is, true;
      if (tok().kind != TokenKind::Operator) return false;
      switch (tok().punct) {
        case Punct::Equals:
          return op = Op::Equal, true;
        case Punct::NotEquals:
          return op = Op::NotEqual, true;
        case Punct::Less:
          return op = Op::Less, true;
        case Punct::LessEqual:
          return op = Op::LessEqual, true;
        case Punct::Greater:
          return op = Op::Greater, true;
        case Punct::GreaterEqual:
          return op = Op::GreaterEqual, true;
        default:
          return false;
      }
    });
  }
  // Looser than addition, so "1 & 2 + 3" joins 1 with 5.
  int parseConcat() {
    return leftAssociative(&Parser::parseAdditive, [this](Op& op) {
      return isPunct(Punct::Ampersand) ? (op = Op::Concat, true) : false;
    });
  }
  int parseAdditive() {
    return leftAssociative(&Parser::parseMod, [this](Op& op) {
      if (isPunct(Punct::Plus)) return op = Op::Add, true;
      if (isPunct(Punct::Minus)) return op = Op::Subtract, true;
      return false;
    });
  }
  int parseMod() {
    return leftAssociative(&Parser::parseIntDivide, [this](Op& op) {
      return isKeyword(Keyword::Mod) ? (op = Op::Mod, true) : false;
    });
  }
  int parseIntDivide() {
    return leftAssociative(&Parser::parseMultiplicative, [this](Op& op) {
      return isPunct(Punct::Backslash) ? (op = Op::IntDivide, true) : false;
    });
  }
  int parseMultiplicative() {
    return leftAssociative(&Parser::parseUnary, [this](Op& op) {
      if (isPunct(Punct::Star)) return op = Op::Multiply, true;
      if (isPunct(Punct::Slash)) return op = Op::Divide, true;
      return false;
    });
  }
  // Unary minus binds looser than "^": -2 ^ 2 is -4.
  int parseUnary() {
    if (!isPunct(Punct::Minus) && !isPunct(Punct::Plus)) return parsePower();
    const bool negate = isPunct(Punct::Minus);
    const int line = tok().line;
    advance();
    Nesting nesting(*this);
    if (nesting.tooDeep()) return -1;
    const int operand = parseUnary();
    if (operand < 0) return -1;
    return negate ? unary(Op::Negate, operand, line) : operand;
  }
  // Powers group from the left too: 2 ^ 3 ^ 2 is 8 ^ 2, or 64.
  int parsePower() {
    return leftAssociative(&Parser::parsePowerOperand, [this](Op& op) {
      return isPunct(Punct::Caret) ? (op = Op::Power, true) : false;
    });
  }
  // A minus can reach this method only after "^", since parseUnary takes a leading one. It covers
  // just the next operand: 2 ^ -1 ^ 2 is (2 ^ -1) ^ 2, or 0.25.
  int parsePowerOperand() {
    if (!isPunct(Punct::Minus)) return parsePostfix(false);
    const int line = tok().line;
    advance();
    Nesting nesting(*this);
    if (nesting.tooDeep()) return -1;
    const int operand = parsePowerOperand();
    return operand < 0 ? -1 : unary(Op::Negate, operand, line);
  }

  const std::vector<Token>& m_t;
  size_t m_i = 0;
  Program& m_prog;
  NameTable& m_names;
  ScriptError& m_error;
  int m_depth = 0;
  int m_top = -1;
  // Index of the procedure that receives declarations; equal to m_top while loose statements are
  // being read.
  int m_proc = -1;
  int m_forDepth = 0;
  int m_inlineIf = 0;
};

}  // namespace

// Returns false with error set if either step fails; *topLevel is then left as it was. Names
// interned before a failure stay in the table, as only the Program is cut back.
bool parseText(const QString& text, Program& program, NameTable& names, int* topLevel,
               ScriptError& error) {
  std::vector<Token> tokens;
  if (!tokenize(text, tokens, error)) return false;
  // Taken after tokenizing, which doesn't touch the Program, and before the parser adds its first
  // procedure, so truncating to it removes all that this text added.
  const Program::Sizes before = program.sizes();
  // Fewer expressions than tokens, fewer statements than a third of them.
  program.exprs.reserve(program.exprs.size() + tokens.size());
  program.stmts.reserve(program.stmts.size() + tokens.size() / 3);
  Parser parser(tokens, program, names, error);
  if (parser.parseUnit(topLevel)) return true;
  program.truncate(before);
  return false;
}

}  // namespace script
