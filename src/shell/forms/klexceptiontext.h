#pragma once

#include <QString>

#include <exception>

// The text an error shows the user: a database error's full message line, else the error's own text.
QString ExceptionMessage(const std::exception& error);
