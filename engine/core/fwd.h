#pragma once
// Forward declarations so behaviour headers stay light.
namespace sl {
class Object;
class SceneObject;
class Transform;
class Component;
class Behaviour;
class World;
class TypeInfo;
class Input;
class Random;
class SettingsStore;
struct Time;
struct Variant;
struct RaycastHit;
// Defined by the physics module; named here so behaviours can take contact callbacks.
class Collider;
struct Collision;
template <class T> class Ref;
template <class T> class TypeBuilder;
}  // namespace sl
