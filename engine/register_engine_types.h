#pragma once
// Lists everything the engine's modules provide: component types by name, asset loaders, the
// glTF reader, the dump's settings section and the ordered table of services. main and the test
// and benchmark mains call it once before making a World; calling it again is harmless.
namespace sl {

void register_engine_types();

}  // namespace sl
