//# allFunctionsCalledOnLoad
// The page calls most of this script's functions as it starts: V8 then compiles them all
// with the script, off the page's thread, rather than each at its first call on that thread.
