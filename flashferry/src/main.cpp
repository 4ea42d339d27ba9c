#include "agent.h"

int main(int argc, char** argv) {
  return flashferry::exit_status_for(flashferry::flashferry_main(argc, argv));
}
