// Returns the constant 3, with no input and no state.
int Product() { return 3; }
