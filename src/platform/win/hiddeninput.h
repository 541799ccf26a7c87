#pragma once

namespace platform::win {

// While it lives, what is typed on the terminal behind a descriptor is not shown (a password being read). A
// descriptor that is no terminal, a pipe or a file, is left as it is. The terminal's settings come back at the end.
class HiddenInput
{
public:
    explicit HiddenInput(int descriptor);
    ~HiddenInput();
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    int m_descriptor;
    bool m_hidden = false;
    unsigned m_localModes = 0;
};

} // namespace platform::win
