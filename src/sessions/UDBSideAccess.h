// How option objects reach the source and the target database: the dictionary of a side's
// database object factory, when that side is logged on. Option objects built before a logon (or
// in tests without databases) find no dictionary and leave their database-derived state empty.
#pragma once

class TDBObjectFactory;
class TDBDictionary;

// The side's dictionary when its factory exists and its connection is open; otherwise none.
TDBDictionary* ConnectedDictionary(TDBObjectFactory* factory);
