// The map page of the map sheet: a Leaflet map with tiles from the tile server and places from
// the search service that the sheet names in the page's query ("tiles", "geocoder"). The sheet
// calls the functions below; every text it passes arrives as a script value, never as code.
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var tiles = params.get('tiles') || '';
  var geocoder = (params.get('geocoder') || '').replace(/\/+$/, '');

  var map = L.map('map', { doubleClickZoom: false, zoomControl: true });
  var loadedTiles = 0;
  var layer = L.tileLayer(tiles, {
    maxZoom: 19,
    attribution: '&copy; <a href="https://www.openstreetmap.org/copyright" target="_blank">OpenStreetMap</a> contributors'
  });
  layer.on('tileload', function () { loadedTiles++; });
  layer.addTo(map);
  map.setView([20, 0], 2);

  var markers = [];
  var path = null;
  var pathFinished = false;

  function notice(text) {
    var el = document.getElementById('notice');
    el.textContent = text || '';
    el.style.display = text ? 'block' : 'none';
  }

  function find(address, then) {
    if (!geocoder || !address) {
      return;
    }
    var url = geocoder + '/search?format=json&limit=1&q=' + encodeURIComponent(address);
    fetch(url, { headers: { 'Accept': 'application/json' } })
      .then(function (reply) { return reply.ok ? reply.json() : []; })
      .then(function (places) {
        if (!Array.isArray(places) || !places.length) {
          notice('Not found: ' + address);
          return;
        }
        var lat = parseFloat(places[0].lat), lon = parseFloat(places[0].lon);
        if (!isFinite(lat) || !isFinite(lon)) {
          notice('Not found: ' + address);
          return;
        }
        notice('');
        then(L.latLng(lat, lon));
      })
      .catch(function () { notice('Not found: ' + address); });
  }

  // Path: a click adds a point, a double-click ends the path.
  map.on('click', function (e) {
    if (!path || pathFinished) {
      path = L.polyline([], { color: '#d03030', weight: 4 }).addTo(map);
      pathFinished = false;
    }
    path.addLatLng(e.latlng);
  });
  map.on('dblclick', function () { pathFinished = true; });

  window.goToPlace = function (address) {
    find(String(address), function (where) { map.setView(where, 15); });
  };

  window.showAddress = function (address) {
    var text = String(address);
    find(text, function (where) {
      var label = document.createElement('span');
      label.className = 'lumora-place';
      label.textContent = text;
      var marker = L.marker(where).addTo(map).bindPopup(label);
      markers.push(marker);
      map.setView(where, Math.max(map.getZoom(), 15));
      marker.openPopup();
    });
  };

  window.clearMarkers = function () {
    markers.forEach(function (m) { map.removeLayer(m); });
    markers = [];
  };

  window.clearPath = function () {
    if (path) {
      map.removeLayer(path);
    }
    path = null;
    pathFinished = false;
  };

  // The texts of the places marked, in order.
  window.placeLabels = function () {
    return markers.map(function (m) {
      var content = m.getPopup() && m.getPopup().getContent();
      return content && content.textContent !== undefined ? content.textContent : '';
    });
  };

  // The map, once the tile server has answered with a tile; undefined before.
  window.getMapObject = function () {
    return loadedTiles > 0 ? map : undefined;
  };

  // The view for drawing it again at print resolution, as JSON text: zoom, size and top-left
  // corner in world pixels, the tile server's deepest zoom and attribution, the marks and the
  // path; undefined while there is no map.
  window.getPrintView = function () {
    if (!window.getMapObject()) {
      return undefined;
    }
    function pair(p) { return [p.lat, p.lng]; }
    var size = map.getSize(), corner = map.getPixelBounds().min;
    return JSON.stringify({
      zoom: map.getZoom(), width: size.x, height: size.y, x: corner.x, y: corner.y,
      maxZoom: layer.options.maxZoom,
      attribution: layer.getAttribution ? (layer.getAttribution() || '') : '',
      markers: markers.map(function (m) { return pair(m.getLatLng()); }),
      path: path ? path.getLatLngs().map(pair) : []
    });
  };

  // The address of the view shown, undefined while there is no map.
  window.getStaticMapURL = function () {
    if (!window.getMapObject()) {
      return undefined;
    }
    // The place, the marks and the path: the same address means the same picture.
    function at(p) { return p.lat.toFixed(5) + ',' + p.lng.toFixed(5); }
    var query = markers.map(function (m) { return 'marker=' + at(m.getLatLng()); });
    if (path && path.getLatLngs().length) {
      query.push('path=' + path.getLatLngs().map(at).join(';'));
    }
    var c = map.getCenter();
    return 'https://www.openstreetmap.org/' + (query.length ? '?' + query.join('&') : '') +
      '#map=' + map.getZoom() + '/' + c.lat.toFixed(5) + '/' + c.lng.toFixed(5);
  };
})();
