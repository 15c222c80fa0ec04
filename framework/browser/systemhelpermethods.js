// The run-time library of SystemHelperMethods. The unit declares no methods
// yet; the file is here so that every browser unit has its script.
