#pragma once

// Registers the model's types with Qt's meta-type system, all in one place
// and once however often it is called: the value types that signals carry
// and the pointers to items that queued connections and QVariant hold. Items
// are QObjects and are registered as pointers (the frame also by value, as
// its users expect). Every model class
// whose types need it calls this from its constructor.
namespace ModelTypes {

void registerAll();

} // namespace ModelTypes
