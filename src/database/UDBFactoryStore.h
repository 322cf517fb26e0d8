// The process-wide stores of the two database object factories: written once by the application
// object when it starts (and cleared when it frees them), read by every layer that needs the
// source's or the target's logon, connection, dictionary or SQL executor. The application owns
// the factories; either may be absent and both may be the same object.
#pragma once

class TDBObjectFactory;

TDBObjectFactory* SourceDBFactory();
TDBObjectFactory* TargetDBFactory();
void PublishDBFactories(TDBObjectFactory* source, TDBObjectFactory* target);
