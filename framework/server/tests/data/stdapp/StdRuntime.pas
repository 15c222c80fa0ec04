{ What the application's start-up calls of the framework's server units:
  declarations only, the units the External attributes name implement them. }
unit StdRuntime; ['External=rtserver'];

interface

type
  THttpServer = class(TObject)
  end; ['External=rtserver'];
  THttpServerClass = class of THttpServer; ['External=rtserver'];

  TPageServer = class(THttpServer)
  end; ['External=rtpage'];

  TFormServer = class(THttpServer)
  end; ['External=rtformgen'];

  TResourceServer = class(THttpServer)
  end; ['External=rtcontent'];

  TFileUploaderServer = class(THttpServer)
  end; ['External=rtupload'];

procedure RegisterKindServer(Kind: Byte; ServerClass: THttpServerClass); ['External=rtvapp'];
procedure RunStandAloneServer; ['External=rthost'];

implementation

end.
