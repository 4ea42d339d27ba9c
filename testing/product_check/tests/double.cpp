// Returns the constant 5, with no input and no state.
int Double() { return 5; }
