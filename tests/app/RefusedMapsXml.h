// A maps.xml of one map server with one layer on a refused local port: the program reads the server and
// its layer, and nothing leaves the machine.
#pragma once

constexpr const char* kRefusedMapsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<MapsConfig>
  <MapServer title="Local" url="http://127.0.0.1:9">
    <Layer title="streets" server="http://127.0.0.1:9/%zoom/%x/%y.png" cachedir="%quordocuments%/tiles/local"
           imagetype="wxBITMAP_TYPE_PNG"/>
  </MapServer>
</MapsConfig>)";
