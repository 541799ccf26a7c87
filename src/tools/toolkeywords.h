#pragma once

#include <QString>

#include <span>

// The kind of value a tool's keyword takes: the value given is checked against it as the parameters are read.
enum class ToolValueKind {
    Text, // any text, a file name
    List, // "a" or "(a, b)"
    Flag, // Y, N, YES, NO, TRUE, FALSE, 1, 0
    Integer, // a whole number
    Choice, // one of the words of choices
};

// One keyword a tool knows, with the line its HELP=Y shows.
struct ToolKeyword
{
    const char* name;
    ToolValueKind kind;
    const char* description;
    const char* choices = nullptr; // Choice: the words allowed, separated by "|"
};

using ToolKeywords = std::span<const ToolKeyword>;

ToolKeywords ExpKeywords();
ToolKeywords ImpKeywords();
ToolKeywords ExpdpKeywords();
ToolKeywords ImpdpKeywords();
ToolKeywords SqlLoaderKeywords();

// The keyword, if the tool knows it (any case).
const ToolKeyword* FindToolKeyword(ToolKeywords keywords, const QString& name);

// What HELP=Y prints: the usage line of the tool and its keywords with their descriptions.
QString ToolHelpText(const QString& program, ToolKeywords keywords);
