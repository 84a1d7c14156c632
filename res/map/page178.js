{ keepTriggers: true, loadingPeriod: 100, zoomPosition: "topright",
  centre: [37.383909, 127.113964], zoom: 17,
  arrow: { size: [18, 25], anchor: [8, 26] }, camera: { size: [19, 15], anchor: [9, 7] },
  node: { size: [7, 7], anchor: [3, 3] }, routeOpacity: 1.0 }
