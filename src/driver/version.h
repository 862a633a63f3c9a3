// The version the banner and --version show.
#ifndef VELMORA_DRIVER_VERSION_H_
#define VELMORA_DRIVER_VERSION_H_

#define VELMORA_VERSION "1.00a"

#endif  // VELMORA_DRIVER_VERSION_H_
