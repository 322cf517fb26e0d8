// The process-wide stores of the two conversion object factories: written once by the application
// object when it starts (and cleared when it frees them), read by the option objects that create
// readers and writers. The application owns the factories; either may be absent.
#pragma once

class TDBConvertObjectFactory;

TDBConvertObjectFactory* SourceConvertFactory();
TDBConvertObjectFactory* TargetConvertFactory();
void PublishConvertFactories(TDBConvertObjectFactory* source, TDBConvertObjectFactory* target);
