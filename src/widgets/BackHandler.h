#pragma once

// A page that wants to decide what a back request does while it is on top
// (close a panel first, ask before leaving ...). Returning false lets the page
// navigator go on as usual.
class BackHandler {
public:
    virtual ~BackHandler() = default;
    virtual bool handleBack() = 0;
};
