#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// The effects-script language as this program writes and reads it: a small,
// strict subset of the frame server's script language. A script is a list of
// lines; each line is empty, a comment ("#..."), an assignment
// ("name = expression"), "return expression" or a bare expression. An
// expression is a number, a string ("..." or """...""", or strings joined by
// "+"), a name, a call "Name (arguments)" whose arguments may be named
// ("size=24"), or names and calls joined by "++". Reading never runs or opens
// anything: what a script means is decided by its consumers.

struct AvsArgument;

struct AvsExpr {
    enum Kind { Number, String, Name, Call, Splice };
    Kind kind = Name;
    // Number: its text as written ("-8", "1.5", "$FF00FF"); String: the value
    // without its quotes; Name: the name; Call: the function name.
    QString text;
    std::vector<AvsArgument> arguments;  // Call
    std::vector<AvsExpr> parts;          // Splice, two or more
};

struct AvsArgument {
    QString name;  // empty for a positional argument
    AvsExpr value;
    QString rawText;  // the value as written in the line, blanks at both ends removed
};

struct AvsStatement {
    enum Kind { Assignment, Return, Expression };
    Kind kind = Expression;
    int lineNumber = 0;  // from 1
    QString lineText;    // the line as written, without its line end
    QString target;      // the assigned name (Assignment)
    AvsExpr expr;
    QString exprText;  // the expression as written, blanks at both ends removed
};

struct AvsLineError {
    int lineNumber = 0;
    QString lineText;
    QString message;  // what is wrong, without the line
};

struct AvsScriptText {
    QList<AvsStatement> statements;
    // Lines that are not in the subset; the other lines are still read.
    QList<AvsLineError> errors;
};

// The deepest nesting of calls a line may have ("Crop (TurnLeft (x), ...)"
// is two); a deeper line is an error of its own.
inline constexpr int AvsMaxCallNesting = 64;

// Reads the script's lines (CR LF, LF or CR ends). Pure.
AvsScriptText ParseAvsScript(const QString& text);

// Reads one expression, e.g. an effect line. False (with `error` set) when it
// is not in the subset.
bool ParseAvsExpression(const QString& text, AvsExpr& expr, QString* error = nullptr);

// The parameters of a function of the subset, in order, in lower case
// ("crop" -> clip, left, top, width, height); the name is compared without
// regard to case. Empty for a function outside the subset.
QStringList AvsFunctionParameters(const QString& function);

// Binds a call's arguments to `parameters` (lower case): positional ones in
// order, named ones by name without regard to case. The map's keys are the
// parameter names. False (with `error` set) for an unknown name, a parameter
// given twice or too many positional arguments.
bool BindAvsArguments(const AvsExpr& call, const QStringList& parameters,
                      QMap<QString, const AvsArgument*>& bound, QString* error = nullptr);

// A string value as the script writes it: in double quotes, or, when the
// value holds a double quote itself, in triple quotes ("""..."""). A value
// holding three or more quotes in a row before its end is written as pieces
// in triple quotes joined by "+" ("""a"""""" + "b" for a"""b), which the
// reader takes as one text.
QString AvsQuote(const QString& value);

// The text of a script file: a regular file of at most FileLimits::Script
// bytes, read as UTF-8. False (with `error` set) otherwise.
bool ReadAvsScriptFile(const QString& path, QString& text, QString* error = nullptr);

// Whether the path names an effects script (by its extension, any case).
bool IsAvsScriptPath(const QString& path);
