/*
 * Reads the effects-script subset one line at a time in two stages. A Lexer turns a line into
 * tokens, each carrying its start and end offsets in the line, followed by one End token. A Parser
 * then builds AvsExpr trees from those tokens and uses the offsets to keep each argument's and
 * each expression's text exactly as written. ParseAvsScript collects a statement or a line error
 * for every line, so one bad line does not stop the rest. BindAvsArguments maps a call's arguments
 * onto AvsFunctionParameters' fixed table, and AvsQuote writes strings back in a form the Lexer
 * reads as the same value.
 */
#include "AvsScript.h"

#include "SafeFiles.h"

#include <QRegularExpression>

namespace {

struct Token {
    enum Kind { End, Name, Number, String, LeftParen, RightParen, Comma, Equals, Splice, Plus };
    Kind kind = End;
    QString text;  // Name, Number: as written; String: the value
    // Offsets into the line, with end exclusive. They are used to quote a token in error messages
    // and to cut out raw text.
    qsizetype begin = 0, end = 0;
};

// Splits one line into tokens; a "#" outside a string ends the line.
class Lexer {
public:
    explicit Lexer(const QString& line) : m_line(line) {}

    // On success the list always ends with an End token, which Parser::peek relies on as its
    // stopping point.
    bool run(QList<Token>& tokens, QString& error) {
        while (true) {
            skipBlanks();
            // A "#" reached here lies outside any string, because readString consumes a whole
            // string before the loop comes back.
            if (m_pos >= m_line.size() || m_line.at(m_pos) == QLatin1Char('#')) {
                tokens << Token{Token::End, {}, m_pos, m_pos};
                return true;
            }
            const QChar c = m_line.at(m_pos);
            const qsizetype begin = m_pos;
            if (c.isLetter() || c == QLatin1Char('_')) {
                while (m_pos < m_line.size() && (m_line.at(m_pos).isLetterOrNumber() ||
                                                 m_line.at(m_pos) == QLatin1Char('_')))
                    ++m_pos;
                tokens << Token{Token::Name, m_line.mid(begin, m_pos - begin), begin, m_pos};
            } else if (c == QLatin1Char('"')) {
                QString value;
                if (!readString(value, error))
                    return false;
                tokens << Token{Token::String, value, begin, m_pos};
            } else if (startsNumber(tokens)) {
                if (!readNumber(error))
                    return false;
                tokens << Token{Token::Number, m_line.mid(begin, m_pos - begin), begin, m_pos};
            } else if (c == QLatin1Char('(')) {
                tokens << Token{Token::LeftParen, {}, begin, ++m_pos};
            } else if (c == QLatin1Char(')')) {
                tokens << Token{Token::RightParen, {}, begin, ++m_pos};
            } else if (c == QLatin1Char(',')) {
                tokens << Token{Token::Comma, {}, begin, ++m_pos};
            } else if (c == QLatin1Char('=') && !next(QLatin1Char('='))) {
                tokens << Token{Token::Equals, {}, begin, ++m_pos};
            } else if (c == QLatin1Char('+') && next(QLatin1Char('+'))) {
                m_pos += 2;
                tokens << Token{Token::Splice, {}, begin, m_pos};
            } else if (c == QLatin1Char('+')) {
                tokens << Token{Token::Plus, {}, begin, ++m_pos};
            } else {
                error = QStringLiteral("unexpected \"%1\"").arg(c);
                return false;
            }
        }
    }

private:
    bool next(QChar c) const { return m_pos + 1 < m_line.size() && m_line.at(m_pos + 1) == c; }

    void skipBlanks() {
        while (m_pos < m_line.size() && m_line.at(m_pos).isSpace()) ++m_pos;
    }

    // A number starts with a digit, a point, "$", or a sign where a value is
    // expected (not after a value, where "+"/"-" would be an operator).
    bool startsNumber(const QList<Token>& tokens) const {
        const QChar c = m_line.at(m_pos);
        if (c.isDigit() || c == QLatin1Char('$'))
            return true;
        // After a value a sign is an operator. In "Blur(c, -1)" the "-1" follows a comma and is
        // read as a number, while in "a +1" the "+" follows a name and becomes Plus.
        const bool afterValue =
            !tokens.isEmpty() &&
            (tokens.last().kind == Token::Name || tokens.last().kind == Token::Number ||
             tokens.last().kind == Token::String || tokens.last().kind == Token::RightParen);
        if (c == QLatin1Char('.'))
            return m_pos + 1 < m_line.size() && m_line.at(m_pos + 1).isDigit();
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !afterValue &&
            m_pos + 1 < m_line.size())
            return m_line.at(m_pos + 1).isDigit() || m_line.at(m_pos + 1) == QLatin1Char('.') ||
                   m_line.at(m_pos + 1) == QLatin1Char('$');
        return false;
    }

    bool readNumber(QString& error) {
        // startsNumber has already checked that a digit, point or "$" follows the sign, so reading
        // at(m_pos) stays in range.
        if (m_line.at(m_pos) == QLatin1Char('-') || m_line.at(m_pos) == QLatin1Char('+'))
            ++m_pos;
        if (m_line.at(m_pos) == QLatin1Char('$')) {
            const qsizetype digits = ++m_pos;
            while (m_pos < m_line.size() && isHexDigit(m_line.at(m_pos))) ++m_pos;
            if (m_pos == digits) {
                error = QStringLiteral("\"$\" without hexadecimal digits");
                return false;
            }
        } else {
            // Only the first point is taken, so "1." counts as a number, but "-." has no digit and
            // fails below.
            bool point = false, digit = false;
            while (m_pos < m_line.size()) {
                const QChar c = m_line.at(m_pos);
                if (c.isDigit()) {
                    digit = true;
                } else if (c == QLatin1Char('.') && !point) {
                    point = true;
                } else {
                    break;
                }
                ++m_pos;
            }
            if (!digit) {
                error = QStringLiteral("a number without digits");
                return false;
            }
        }
        // This check rejects text such as "12px" instead of splitting it into a number followed by
        // a name.
        if (m_pos < m_line.size() &&
            (m_line.at(m_pos).isLetterOrNumber() || m_line.at(m_pos) == QLatin1Char('_'))) {
            error = QStringLiteral("unexpected \"%1\" after a number").arg(m_line.at(m_pos));
            return false;
        }
        return true;
    }

    static bool isHexDigit(QChar c) {
        return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    }

    qsizetype quoteRun(qsizetype at) const {
        qsizetype n = 0;
        while (at + n < m_line.size() && m_line.at(at + n) == QLatin1Char('"')) ++n;
        return n;
    }

    // "..." ends at the next quote. """...""" ends at the next run of three
    // or more quotes, whose last three close it: a value may end with quotes
    // of its own.
    bool readString(QString& value, QString& error) {
        // Three or more quotes open a triple-quoted text. An empty "" is a run of two and goes to
        // the plain branch, giving the empty value.
        if (quoteRun(m_pos) >= 3) {
            const qsizetype begin = m_pos + 3;
            for (qsizetype at = begin; at < m_line.size(); ++at) {
                const qsizetype run = quoteRun(at);
                if (run >= 3) {
                    // For example, """a"""" puts a run of four quotes at index 4, so the value is
                    // mid(3, 4+4-3-3), which is a followed by one quote, and reading resumes at 8.
                    value = m_line.mid(begin, at + run - 3 - begin);
                    m_pos = at + run;
                    return true;
                }
                // The loop's ++at then also steps over the character after the run, which cannot
                // be a quote.
                at += run;  // a shorter run belongs to the value
            }
            error = QStringLiteral("a text in triple quotes is not closed");
            return false;
        }
        // A plain string has no escapes: it ends at the first quote after the opening one.
        const qsizetype close = m_line.indexOf(QLatin1Char('"'), m_pos + 1);
        if (close < 0) {
            error = QStringLiteral("a text in quotes is not closed");
            return false;
        }
        value = m_line.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        return true;
    }

    // The line is held by reference, so the QString given to the constructor must outlive the
    // Lexer.
    const QString& m_line;
    qsizetype m_pos = 0;
};

class Parser {
public:
    Parser(const QString& line, const QList<Token>& tokens) : m_line(line), m_tokens(tokens) {}

    // The grammar is operand, then zero or more of "++" operand. A single operand is returned as
    // it is, so a Splice always has at least two parts.
    bool expression(AvsExpr& out, QString& error) {
        AvsExpr first;
        if (!operand(first, error))
            return false;
        if (peek().kind != Token::Splice) {
            out = std::move(first);
            return true;
        }
        out = AvsExpr{};
        out.kind = AvsExpr::Splice;
        out.parts.push_back(std::move(first));
        while (peek().kind == Token::Splice) {
            ++m_at;
            AvsExpr part;
            if (!operand(part, error))
                return false;
            out.parts.push_back(std::move(part));
        }
        return true;
    }

    const Token& peek(int ahead = 0) const {
        // The index is clamped to the last token, which is End, so looking past the end keeps
        // returning End. This needs a non-empty list, which Lexer::run guarantees.
        const qsizetype i = std::min<qsizetype>(m_at + ahead, m_tokens.size() - 1);
        return m_tokens.at(i);
    }
    void skip(int n = 1) { m_at += n; }
    qsizetype position() const { return m_at; }

private:
    bool operand(AvsExpr& out, QString& error) {
        const Token& t = peek();
        switch (t.kind) {
            case Token::Number:
                out.kind = AvsExpr::Number;
                out.text = t.text;
                ++m_at;
                return true;
            case Token::String:
                out.kind = AvsExpr::String;
                out.text = t.text;
                ++m_at;
                // Texts joined by "+" are one text: the way a text that holds
                // three quotes in a row is written.
                while (peek().kind == Token::Plus && peek(1).kind == Token::String) {
                    out.text += peek(1).text;
                    m_at += 2;
                }
                return true;
            case Token::Name: {
                ++m_at;
                out.text = t.text;
                if (peek().kind != Token::LeftParen) {
                    out.kind = AvsExpr::Name;
                    return true;
                }
                out.kind = AvsExpr::Call;
                ++m_at;
                // Reading, rendering, copying and freeing a value all recurse
                // once per call level: a bound keeps them within the stack.
                if (m_depth >= AvsMaxCallNesting) {
                    error =
                        QStringLiteral("calls are nested more than %1 deep").arg(AvsMaxCallNesting);
                    return false;
                }
                ++m_depth;
                const bool ok = arguments(out, error);
                --m_depth;
                return ok;
            }
            case Token::End:
                error = QStringLiteral("a value is missing");
                return false;
            default:
                error =
                    QStringLiteral("unexpected \"%1\"").arg(m_line.mid(t.begin, t.end - t.begin));
                return false;
        }
    }

    bool arguments(AvsExpr& call, QString& error) {
        // "Name ()" gives a call with no arguments.
        if (peek().kind == Token::RightParen) {
            ++m_at;
            return true;
        }
        while (true) {
            AvsArgument argument;
            // A name followed by "=" marks a named argument. The name is kept as written here, and
            // BindAvsArguments lowercases it.
            if (peek().kind == Token::Name && peek(1).kind == Token::Equals) {
                argument.name = peek().text;
                m_at += 2;
            }
            const qsizetype begin = peek().begin;
            if (!expression(argument.value, error))
                return false;
            // m_at - 1 is the last token the value consumed, so rawText runs from the value's
            // first token to its last. In "size = 24" the rawText is "24".
            const qsizetype end = m_tokens.at(m_at - 1).end;
            argument.rawText = m_line.mid(begin, end - begin).trimmed();
            call.arguments.push_back(std::move(argument));
            if (peek().kind == Token::Comma) {
                ++m_at;
                continue;
            }
            if (peek().kind == Token::RightParen) {
                ++m_at;
                return true;
            }
            // Reaching End here means the closing ")" is missing; any other token is named as
            // unexpected.
            error =
                peek().kind == Token::End
                    ? QStringLiteral("\")\" is missing after the arguments of %1").arg(call.text)
                    : QStringLiteral("unexpected \"%1\" in the arguments of %2")
                          .arg(m_line.mid(peek().begin, peek().end - peek().begin), call.text);
            return false;
        }
    }

    const QString& m_line;
    const QList<Token>& m_tokens;
    qsizetype m_at = 0;
    int m_depth = 0;  // calls open around the current token
};

// Parses the whole text as one expression.
bool parseExpressionText(const QString& text, AvsExpr& expr, QString& error) {
    QList<Token> tokens;
    if (!Lexer(text).run(tokens, error))
        return false;
    Parser parser(text, tokens);
    if (!parser.expression(expr, error))
        return false;
    // Only End may follow the single expression, so "Blur(c) x" fails with unexpected "x".
    if (parser.peek().kind != Token::End) {
        error = QStringLiteral("unexpected \"%1\"")
                    .arg(text.mid(parser.peek().begin, parser.peek().end - parser.peek().begin));
        return false;
    }
    return true;
}

}  // namespace

AvsScriptText ParseAvsScript(const QString& text) {
    AvsScriptText script;
    // The pattern is static so it is compiled once. "\r\n" is listed first so that a CR LF pair
    // matches as one line end rather than two, which would leave an empty line between them.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const int number = static_cast<int>(i) + 1;
        QList<Token> tokens;
        QString error;
        // The lambda captures error by reference, so it records whatever message was set just
        // before each call.
        auto fail = [&] { script.errors << AvsLineError{number, line, error}; };
        if (!Lexer(line).run(tokens, error)) {
            fail();
            continue;
        }
        // Lexer::run always emits at least End, so first() is in range.
        if (tokens.first().kind == Token::End)
            continue;  // empty or a comment

        AvsStatement statement;
        statement.lineNumber = number;
        statement.lineText = line;
        Parser parser(line, tokens);
        // "return" is matched without regard to case, but "return(...)" is a call named return and
        // "return = x" is an assignment. at(1) is in range because End follows any first Name.
        if (tokens.first().kind == Token::Name &&
            tokens.first().text.compare(QLatin1String("return"), Qt::CaseInsensitive) == 0 &&
            tokens.at(1).kind != Token::LeftParen && tokens.at(1).kind != Token::Equals) {
            statement.kind = AvsStatement::Return;
            parser.skip();
        } else if (tokens.first().kind == Token::Name && tokens.at(1).kind == Token::Equals) {
            statement.kind = AvsStatement::Assignment;
            statement.target = tokens.first().text;
            parser.skip(2);
        }
        // The expression starts after any "return" or "name =", so exprText leaves them out.
        const qsizetype begin = parser.peek().begin;
        if (!parser.expression(statement.expr, error)) {
            fail();
            continue;
        }
        if (parser.peek().kind != Token::End) {
            error =
                QStringLiteral("unexpected \"%1\"")
                    .arg(line.mid(parser.peek().begin, parser.peek().end - parser.peek().begin));
            fail();
            continue;
        }
        // Because the expression consumed at least one token, position() - 1 is its last token,
        // and End is never included.
        const qsizetype end = tokens.at(parser.position() - 1).end;
        statement.exprText = line.mid(begin, end - begin).trimmed();
        script.statements << statement;
    }
    return script;
}

bool ParseAvsExpression(const QString& text, AvsExpr& expr, QString* error) {
    QString why;
    const bool ok = parseExpressionText(text, expr, why);
    // The caller's error is optional; the reason is collected either way and copied only when a
    // place for it is given.
    if (!ok && error)
        *error = why;
    return ok;
}

QStringList AvsFunctionParameters(const QString& function) {
    struct Signature {
        const char* name;
        const char* parameters;
    };
    static const Signature kSignatures[] = {
        {"DirectShowSource", "filename"},
        {"WavSource", "filename"},
        {"AudioDub", "video audio"},
        {"AudioDubEx", "video audio"},
        {"TurnLeft", "clip"},
        {"TurnRight", "clip"},
        {"Turn180", "clip"},
        {"Reverse", "clip"},
        {"FlipHorizontal", "clip"},
        {"FlipVertical", "clip"},
        {"Subtitle", "clip text x y first_frame last_frame font size text_color halo_color"},
        {"AddBorders", "clip left top right bottom color"},
        {"Crop", "clip left top width height"},
        {"Letterbox", "clip top bottom x1 x2 color"},
        {"Blur", "clip amount"},
        {"Sharpen", "clip amount"},
        {"FadeIn", "clip num_frames color fps"},
        {"FadeOut", "clip num_frames color fps"},
    };
    for (const Signature& s : kSignatures) {
        // The table names are compared without regard to case, and the space-separated parameter
        // list is split into the result.
        if (function.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.parameters).split(QLatin1Char(' '));
    }
    return {};
}

bool BindAvsArguments(const AvsExpr& call, const QStringList& parameters,
                      QMap<QString, const AvsArgument*>& bound, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // On failure, bound still holds the arguments that were bound before the bad one.
    bound.clear();
    qsizetype next = 0;
    for (const AvsArgument& argument : call.arguments) {
        QString name;
        // Positional arguments keep taking parameters in order even after named ones. In Crop(c,
        // top=2, 5), the 5 binds to "left", while in Crop(c, left=1, 2) the 2 also lands on "left"
        // and fails as given twice.
        if (argument.name.isEmpty()) {
            if (next >= parameters.size())
                return fail(QStringLiteral("%1 takes at most %2 arguments")
                                .arg(call.text)
                                .arg(parameters.size()));
            name = parameters.at(next++);
        } else {
            name = argument.name.toLower();
            if (!parameters.contains(name))
                return fail(
                    QStringLiteral("%1 has no argument \"%2\"").arg(call.text, argument.name));
        }
        if (bound.contains(name))
            return fail(QStringLiteral("%1 is given \"%2\" twice").arg(call.text, name));
        // The map stores pointers into call.arguments, so they stay valid only while call lives
        // unchanged.
        bound.insert(name, &argument);
    }
    return true;
}

namespace {
QString quoted(const QString& piece) {
    if (piece.contains(QLatin1Char('"')))
        return QStringLiteral("\"\"\"") + piece + QStringLiteral("\"\"\"");
    return QLatin1Char('"') + piece + QLatin1Char('"');
}
}  // namespace

QString AvsQuote(const QString& value) {
    // Triple quotes end at the first run of three or more quotes, so a value
    // holding such a run is written in pieces, each ending with its run,
    // joined by "+".
    QStringList pieces;
    qsizetype begin = 0;
    for (qsizetype at = 0; at < value.size();) {
        qsizetype run = 0;
        while (at + run < value.size() && value.at(at + run) == QLatin1Char('"')) ++run;
        // Only a run that is not at the very end splits the value. For a"""b the run of three at
        // index 1 ends the piece a""", and "b" follows, giving """a"""""" + "b". A run at the end
        // stays in the last piece, since the reader takes the last three of a closing run as the
        // close.
        if (run >= 3 && at + run < value.size()) {
            pieces << value.mid(begin, at + run - begin);
            begin = at + run;
        }
        // The step is at least one, so characters that are not quotes still advance the scan.
        at += std::max<qsizetype>(run, 1);
    }
    pieces << value.mid(begin);
    for (QString& piece : pieces) piece = quoted(piece);
    return pieces.join(QStringLiteral(" + "));
}

bool ReadAvsScriptFile(const QString& path, QString& text, QString* error) {
    const FileReadResult read = ReadRegularFile(path, FileLimits::Script);
    if (!read.ok()) {
        // The message comes from the read result for this path.
        if (error)
            *error = read.message(path);
        return false;
    }
    // Bytes that are not valid UTF-8 do not fail the read; fromUtf8 replaces them with replacement
    // characters.
    text = QString::fromUtf8(read.bytes);
    return true;
}

bool IsAvsScriptPath(const QString& path) {
    // Only the extension is checked; the file is not opened.
    return path.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive);
}
