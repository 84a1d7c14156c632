// The map page's functions, called by the viewer with text arguments. The page that loads this
// script sets `provider` (tile source) and `page` (its start view, icons and marker rules).
var map = null;
var request = null;
var loading = false;
var loadingTimer = null;
var icons = {};
var arrowMarker = null;
var triggerMarkers = [];
var nodeMarkers = [];
var routePoints = [];
var routeSpeeds = [];
var routeLines = [];
var tileLayer = null;

function createRequest() {
  var names = ["Msxml2.XMLHTTP", "Microsoft.XMLHTTP"];
  for (var i = 0; i < names.length; i++) {
    try { return new ActiveXObject(names[i]); } catch (e) {}
  }
  try { return new XMLHttpRequest(); } catch (e) {}
  return null;
}

function ready() {
  return map !== null && request !== null;
}

// The loading box: shown and kept centred while the page waits for the viewer.
function showLoading() {
  var box = document.getElementById("loadingMessage");
  if (!loading) {
    box.style.display = "none";
    return;
  }
  box.style.display = "block";
  box.style.left = Math.max(0, (window.innerWidth - box.offsetWidth) / 2) + "px";
  box.style.top = Math.max(0, (window.innerHeight - box.offsetHeight) / 2) + "px";
}

function setLoading(on) {
  loading = on;
  showLoading();
}

// A plain background with a light latitude/longitude grid under the tiles, so that the route
// and the markers have a map to lie on when no tile can be loaded.
var GridLayer = L.GridLayer.extend({
  createTile: function (coords) {
    var size = this.getTileSize();
    var tile = document.createElement("canvas");
    tile.width = size.x;
    tile.height = size.y;
    var context = tile.getContext("2d");
    context.fillStyle = "#eef0e8";
    context.fillRect(0, 0, size.x, size.y);
    var origin = coords.scaleBy(size);
    var northWest = map.unproject(origin, coords.z);
    var southEast = map.unproject(origin.add(size), coords.z);
    var spacing = 360 / Math.pow(2, coords.z + 1);
    var steps = [10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001];
    for (var i = 0; i < steps.length; i++) {
      if (steps[i] <= spacing * 2) { spacing = steps[i]; break; }
    }
    context.strokeStyle = "#c8ccc0";
    context.lineWidth = 1;
    context.beginPath();
    for (var lng = Math.ceil(northWest.lng / spacing) * spacing; lng <= southEast.lng; lng += spacing) {
      var x = Math.round(map.project([0, lng], coords.z).x - origin.x) + 0.5;
      context.moveTo(x, 0);
      context.lineTo(x, size.y);
    }
    for (var lat = Math.ceil(southEast.lat / spacing) * spacing; lat <= northWest.lat; lat += spacing) {
      var y = Math.round(map.project([lat, 0], coords.z).y - origin.y) + 0.5;
      context.moveTo(0, y);
      context.lineTo(size.x, y);
    }
    context.stroke();
    return tile;
  }
});

// The credit line is plain text; Leaflet shows attributions as HTML.
function escapeHtml(text) {
  return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function makeIcon(url, shape) {
  return L.icon({ iconUrl: url, iconSize: shape.size, iconAnchor: shape.anchor });
}

// A click on a marker asks the viewer to show that picture; nothing while the page waits.
function sendPosition(lat, lng, evtLgIdx, frmIdx) {
  if (loading || request === null) return;
  try {
    request.open("GET", "/POSITION/" + lat + "/" + lng + "/" + evtLgIdx + "/" + frmIdx + "/", true);
    request.setRequestHeader("Content-Type", "text/plain;charset=UTF-8");
    request.send(null);
  } catch (e) {}
  setLoading(true);
}

function clickableMarker(lat, lng, evtLgIdx, frmIdx, icon) {
  var marker = L.marker([parseFloat(lat), parseFloat(lng)], { icon: icon, keyboard: false });
  marker.on("click", function () { sendPosition(lat, lng, evtLgIdx, frmIdx); });
  return marker.addTo(map);
}

function initialize(FilePath) {
  if (map !== null) return;
  map = L.map("map_canvas", { zoomControl: false, attributionControl: true })
    .setView(page.centre, page.zoom);
  L.control.zoom({ position: page.zoomPosition }).addTo(map);
  L.control.scale().addTo(map);
  new GridLayer({ maxZoom: 22 }).addTo(map);
  var tileUrl = provider.tileUrl || "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
  var attribution = provider.attribution !== undefined ? escapeHtml(provider.attribution)
    : "&copy; OpenStreetMap contributors";
  tileLayer = L.tileLayer(tileUrl, { maxZoom: provider.maxZoom || 19, attribution: attribution })
    .addTo(map);
  icons.arrow = makeIcon(FilePath + "/arrow.png", page.arrow);
  icons.camera = makeIcon(FilePath + "/camera.png", page.camera);
  icons.node = makeIcon(FilePath + "/node.png", page.node);
  window.addEventListener("resize", function () { map.invalidateSize(); showLoading(); });
  request = createRequest();
  loadingTimer = window.setInterval(showLoading, page.loadingPeriod);
  setLoading(true);
}

function doMoveCenter(lat, lng, EvtLgIdx, PointIdx) {
  if (!ready()) return;
  var position = [parseFloat(lat), parseFloat(lng)];
  map.panTo(position, { animate: false });
  if (arrowMarker === null) {
    arrowMarker = L.marker(position, { icon: icons.arrow, interactive: false, keyboard: false,
      zIndexOffset: 1000 }).addTo(map);
  }
  arrowMarker.setLatLng(position);
  setLoading(false);
}

function clearRoute() {
  if (!ready()) return;
  for (var i = 0; i < nodeMarkers.length; i++) {
    nodeMarkers[i].off();
    nodeMarkers[i].remove();
  }
  nodeMarkers = [];
  for (var j = 0; j < routeLines.length; j++) routeLines[j].remove();
  routeLines = [];
  routePoints = [];
  routeSpeeds = [];
  if (!page.keepTriggers) {
    for (var k = 0; k < triggerMarkers.length; k++) {
      triggerMarkers[k].off();
      triggerMarkers[k].remove();
    }
    triggerMarkers = [];
    setLoading(true);
  }
}

function addRoute(lat, lng, evtLgIdx, frmIdx, evtType) {
  if (!ready()) return;
  triggerMarkers.push(clickableMarker(lat, lng, evtLgIdx, frmIdx, icons.camera));
}

// speed (km/h, optional) colours the route when the viewer asks for speed colours.
function addSingleRoute(lat, lng, evtLgIdx, frmIdx, evtType, speed) {
  if (!ready()) return;
  routePoints.push([parseFloat(lat), parseFloat(lng)]);
  routeSpeeds.push(speed === undefined ? NaN : parseFloat(speed));
  nodeMarkers.push(clickableMarker(lat, lng, evtLgIdx, frmIdx, icons.node));
}

// Green at a standstill to red from 120 km/h on.
function speedColour(speed) {
  var share = Math.max(0, Math.min(1, speed / 120));
  var red = Math.round(255 * Math.min(1, 2 * share));
  var green = Math.round(255 * Math.min(1, 2 * (1 - share)));
  return "rgb(" + red + "," + green + ",0)";
}

function drawRoute(evtLgIdx) {
  if (!ready()) return;
  var style = { color: "#ff0000", weight: 4, opacity: page.routeOpacity, interactive: false };
  if (!provider.speedColours || routePoints.length < 2) {
    routeLines.push(L.polyline(routePoints, style).addTo(map));
    return;
  }
  for (var i = 1; i < routePoints.length; i++) {
    var speed = routeSpeeds[i - 1];
    style.color = isNaN(speed) ? "#ff0000" : speedColour(speed);
    routeLines.push(L.polyline([routePoints[i - 1], routePoints[i]], style).addTo(map));
  }
}

function noData() {
  if (!ready()) return;
  setLoading(false);
}
