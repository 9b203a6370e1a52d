// quillboard: the oneliner door. A BBS starts it once per call; see door/door_startup.h.

#include "door/door_startup.h"

int main(int argc, char** argv) {
  return RunDoor(argc, argv);
}
