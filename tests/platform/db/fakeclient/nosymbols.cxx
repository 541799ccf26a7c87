// A shared library that exports none of the Oracle client's functions.
extern "C" int klNothingOfTheClient()
{
    return 0;
}
